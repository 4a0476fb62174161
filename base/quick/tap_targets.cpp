/*
 * Finds the items of a window that answer a tap, describes them and taps them. tapTargets() walks
 * the shown items from the window's content item down and keeps those that are enabled, pass
 * reactsToTaps() and have their centre in the window. tap() sends its events to that same centre,
 * so what the filter tested is the point that gets pressed. Types are matched by class name
 * through inherits(), which needs no private Qt Quick headers.
 */
#include "tap_targets.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// QObject::isSignalConnected() is protected; QML signal handlers count as connections.
struct SignalPeek : QObject
{
    // Naming the protected method through SignalPeek passes the access check, while the pointer's
    // type stays that of a QObject member, so it can be called on an object that is no SignalPeek.
    static bool connected(QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalPeek::isSignalConnected))(signal);
    }
};

bool listened(QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    // The index is -1 when the class has no such signal, which counts as not listened to.
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && SignalPeek::connected(object, meta->method(index));
}

// A hidden item ends the descent, so its whole subtree is left out.
void collectShown(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (!item || !item->isVisible())
        return;
    out->append(item);
    for (QQuickItem *child : item->childItems())
        collectShown(child, out);
}
} // namespace

namespace harness {

QList<QQuickItem *> shownItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    collectShown(root, &out);
    return out;
}

bool reactsToTaps(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable") || item->inherits("QQuickPathView"))
        return false; // they take drags, not taps
    if (item->inherits("QQuickAbstractButton"))
        return true;
    // A read-only field, or one that accepts no mouse button, is not a target.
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
    // Pointer handlers are QObjects but not items, so they are found in children() and not in
    // childItems().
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
    const QList<QQuickItem *> shown = shownItems(window->contentItem());
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    QList<QQuickItem *> out;
    for (QQuickItem *item : std::as_const(shown)) {
        // Items under one unit wide or high are left out before their type is looked at.
        if (!item->isEnabled() || item->width() < 1 || item->height() < 1 || !reactsToTaps(item))
            continue;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!area.contains(centre))
            continue;
        out.append(item);
    }
    return out;
}

QString describeControl(QQuickItem *control)
{
    QString name;
    // Climbs from the control until an ancestor has an object name; the name stays empty when none
    // has.
    for (QQuickItem *it = control; it && name.isEmpty(); it = it->parentItem())
        name = it->objectName();
    // Types defined in QML carry a generated suffix: "Button_QMLTYPE_12" becomes "Button".
    const QString type =
        QString::fromLatin1(control->metaObject()->className()).section(QStringLiteral("_QML"), 0, 0);
    QString text;
    QQuickItem *it = control;
    // Looks at the control and its parent, no further, so that the text of a distant ancestor is
    // not taken for its own.
    for (int level = 0; it && text.isEmpty() && level < 2; ++level, it = it->parentItem())
        text = it->property("text").toString();
    return type + QLatin1Char(' ') + name
           + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text.left(40) + QLatin1Char('"'));
}

void tap(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    // The item is read before the press goes out and not after it, as handlers run inside
    // sendEvent() and may change the scene.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(window, &press);
    // The buttons still held are NoButton here: the left one has just been let go.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                        QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(window, &release);
}

} // namespace harness
