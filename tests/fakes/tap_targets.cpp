/*
 * Judges a control by what Qt's accessibility layer reports for it. One check climbs from the
 * control to the nearest item with a telling role and looks at its name; the other reads the
 * control's own ignored flag.
 */
#include "tap_targets.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Roles that say nothing about what a tap does.
bool isPlainRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Pane:
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Window:
    case QAccessible::Border:
    case QAccessible::Whitespace:
    case QAccessible::Separator:
    case QAccessible::LayeredPane:
        return true;
    default:
        return false;
    }
}
} // namespace

bool accessiblyIgnored(QQuickItem *control)
{
    // Attached names resolve through the imports of the control's QML context; an invalid property
    // counts as not ignored.
    const QQmlProperty ignored(control, QStringLiteral("Accessible.ignored"), qmlContext(control));
    return ignored.isValid() && ignored.read().toBool();
}

QString accessibilityGap(QQuickItem *control)
{
    QQuickItem *item = control;
    for (int level = 0; item && level < 3; ++level, item = item->parentItem()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (!iface || isPlainRole(iface->role()))
            continue;
        // The first item with a telling role decides, so a named ancestor above it does not help.
        return iface->text(QAccessible::Name).trimmed().isEmpty() ? QStringLiteral("no name") : QString();
    }
    return QStringLiteral("no role");
}
