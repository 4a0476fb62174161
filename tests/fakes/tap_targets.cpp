#include "tap_targets.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// QObject::isSignalConnected() is protected; QML signal handlers count as connections.
struct SignalPeek : QObject
{
    static bool connected(QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalPeek::isSignalConnected))(signal);
    }
};

bool listened(QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && SignalPeek::connected(object, meta->method(index));
}

void collectShown(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (!item || !item->isVisible())
        return;
    out->append(item);
    for (QQuickItem *child : item->childItems())
        collectShown(child, out);
}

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

bool reactsToTaps(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable") || item->inherits("QQuickPathView"))
        return false; // they take drags, not taps
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() && item->acceptedMouseButtons() != Qt::NoButton;
    if (item->inherits("QQuickMouseArea")) {
        // MouseArea's own "enabled" (not Item's) switches its taps off.
        if (!item->property("enabled").toBool())
            return false;
        return listened(item, "clicked(QQuickMouseEvent*)") || listened(item, "pressed(QQuickMouseEvent*)")
               || listened(item, "released(QQuickMouseEvent*)")
               || listened(item, "doubleClicked(QQuickMouseEvent*)");
    }
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool()
            && (listened(child, "tapped(QEventPoint,Qt::MouseButton)")
                || listened(child, "singleTapped(QEventPoint,Qt::MouseButton)")))
            return true;
    }
    return false;
}

QList<QQuickItem *> tapTargets(QQuickWindow *window)
{
    QList<QQuickItem *> shown;
    collectShown(window->contentItem(), &shown);
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    QList<QQuickItem *> out;
    for (QQuickItem *item : std::as_const(shown)) {
        if (!item->isEnabled() || item->width() < 1 || item->height() < 1 || !reactsToTaps(item))
            continue;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!area.contains(centre))
            continue;
        out.append(item);
    }
    return out;
}

bool accessiblyIgnored(QQuickItem *control)
{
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
        return iface->text(QAccessible::Name).trimmed().isEmpty() ? QStringLiteral("no name") : QString();
    }
    return QStringLiteral("no role");
}

QString describeControl(QQuickItem *control)
{
    QString name;
    for (QQuickItem *it = control; it && name.isEmpty(); it = it->parentItem())
        name = it->objectName();
    QString type = QString::fromLatin1(control->metaObject()->className()).section(QStringLiteral("_QML"), 0, 0);
    QString text;
    QQuickItem *it = control;
    for (int level = 0; it && text.isEmpty() && level < 2; ++level, it = it->parentItem())
        text = it->property("text").toString();
    return type + QLatin1Char(' ') + name + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text.left(40) + QLatin1Char('"'));
}
