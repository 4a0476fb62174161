#pragma once

#include <QQuickItem>
#include <QString>

// Finds a visual item by objectName anywhere below root (depth first).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <algorithm>
#include <memory>
#include <QTest>

#include "app/app_main.h"
#include "core/prefs.h"
#include "test_support.h"

// Loads the root application into a phone-sized view and shows it. Returns
// an empty text on success, else what went wrong. The first-run theme sheet
// is marked as seen: it slides over the pages a moment after the launch, at
// a time that depends on the machine's load, and its own test asks for it.
inline QString showRootApp(QQuickView &view, QSize size = QSize(390, 844))
{
    Prefs::instance().setBool(QStringLiteral("showThemePopup"), true);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setSource(QUrl(QString::fromLatin1(AppMain::rootUrl())));
    if (view.status() != QQuickView::Ready)
        return view.errors().value(0).toString();
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return QStringLiteral("the window was never shown");
    return {};
}

// Every item of the visual tree below root with the name, visible or not.
inline void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> *found)
{
    if (!item)
        return;
    if (item->objectName() == name)
        found->append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, found);
}

// The page on top of the first StackView below root with the name, or nullptr.
inline QQuickItem *currentPageOf(QQuickItem *root, const QString &stackName)
{
    QList<QQuickItem *> stacks;
    collect(root, stackName, &stacks);
    return stacks.isEmpty() ? nullptr : stacks.first()->property("currentItem").value<QQuickItem *>();
}

// True when the item and all its parents are visible and not transparent.
inline bool shown(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() == 0)
            return false;
    }
    return true;
}

// The first shown item below root with the name, or nullptr.
inline QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collect(root, name, &found);
    for (QQuickItem *item : found) {
        if (shown(item))
            return item;
    }
    return nullptr;
}

// Waits until a shown item with the name exists below root.
inline QQuickItem *waitForShown(QQuickItem *root, const QString &name, int timeoutMs = 30000)
{
    QQuickItem *item = nullptr;
    waitUntil([&] { return (item = findShown(root, name)) != nullptr; }, timeoutMs);
    return item;
}

// True while a page transition runs in any stack below root. Stack views take
// no touches then, and their transitions advance per rendered frame, so on a
// loaded machine they last longer than their nominal duration.
inline bool anyStackBusy(QQuickItem *root)
{
    if (!root)
        return false;
    if (root->inherits("QQuickStackView") && root->property("busy").toBool())
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (anyStackBusy(child))
            return true;
    }
    return false;
}

// True while a list or any other flickable below root is dragged or glides.
inline bool anyFlickMoving(QQuickItem *root)
{
    if (!root || !root->isVisible())
        return false;
    if (root->inherits("QQuickFlickable") && root->property("moving").toBool())
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (anyFlickMoving(child))
            return true;
    }
    return false;
}

// True while a page below root is still bringing itself into shape: its
// state has a boolean "settling" property that is true (the verse reader
// until its opening scroll is over).
inline bool anyPageUnsettled(QQuickItem *root)
{
    if (!root)
        return false;
    const QList<QObject *> objects = root->findChildren<QObject *>();
    return std::any_of(objects.begin(), objects.end(), [](QObject *object) {
        const int index = object->metaObject()->indexOfProperty("settling");
        if (index < 0)
            return false;
        const QMetaProperty property = object->metaObject()->property(index);
        return property.metaType() == QMetaType::fromType<bool>() && property.read(object).toBool();
    });
}

// Waits until no page transition runs below root and every page there has
// settled.
inline bool waitForStill(QQuickItem *root, int timeoutMs = 30000)
{
    return waitUntil([&] { return !anyStackBusy(root) && !anyPageUnsettled(root); }, timeoutMs);
}

// True while an image below root is still being read (asynchronous images
// such as the prayer banners decoded ahead of time).
inline bool anyImageLoading(QQuickItem *root)
{
    constexpr int loading = 2; // Image.Loading
    if (root->inherits("QQuickImageBase") && root->property("status").toInt() == loading)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.begin(), children.end(), [](QQuickItem *child) { return anyImageLoading(child); });
}

// Deletes a view once its images are read: Qt Quick's image reader thread
// belongs to the view's engine, and an engine deleted while that thread is
// still starting up (a busy machine) can crash in the reader's destructor.
inline void releaseView(std::unique_ptr<QQuickView> &view, int timeoutMs = 30000)
{
    if (view)
        waitUntil([&] { return !anyImageLoading(view->contentItem()); }, timeoutMs);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include <algorithm>

// The item a finger at this scene point would reach first: the topmost
// visible, enabled item that takes mouse buttons or touches, as Qt Quick
// delivers a press (children in paint order, z then declaration, clipped
// where their parent clips). An item faded to opacity 0 still takes presses.
// nullptr when nothing takes it.
inline QQuickItem *itemAtScenePoint(QQuickItem *item, QPointF scenePoint)
{
    if (!item || !item->isVisible() || !item->isEnabled())
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    if (item->clip() && !item->contains(local))
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *hit = itemAtScenePoint(*it, scenePoint))
            return hit;
    }
    if ((item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents()) && item->contains(local))
        return item;
    return nullptr;
}

// Waits for the window's next drawn frame: what is still to be laid out
// (a column of rows a list has just made) is laid out before it.
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = 30000)
{
    bool drawn = false;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    const bool ok = waitUntil([&] { return drawn; }, timeoutMs);
    QObject::disconnect(counting);
    return ok;
}

// Waits until a finger at the item's centre would reach it (or the control
// it is part of) and it is at rest: no page transition runs and its place
// stayed the same over two drawn frames. Pages and sheets take no touches
// while they slide, and a busy machine draws their frames late.
inline bool waitForTappable(QQuickItem *target, int timeoutMs = 30000)
{
    const QPointer<QQuickItem> item(target);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    int seen = -1;
    int still = 0;
    QPointF last;
    const bool ready = waitUntil([&] {
        if (!item)
            return false;
        window->update(); // a frame even when nothing moves
        if (frames == seen)
            return false;
        seen = frames;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        still = centre == last ? still + 1 : 0;
        last = centre;
        if (still < 2 || anyStackBusy(window->contentItem()))
            return false;
        QQuickItem *hit = itemAtScenePoint(window->contentItem(), centre);
        return hit && (hit == item || item->isAncestorOf(hit) || hit->isAncestorOf(item));
    }, timeoutMs);
    QObject::disconnect(counting);
    return ready;
}

// "Type 'objectName'" of an item and of its named ancestors, for failure messages.
inline QString describeItem(QQuickItem *item)
{
    QStringList parts;
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (it == item || !it->objectName().isEmpty())
            parts << QString::fromLatin1(it->metaObject()->className()) + QLatin1String(" '") + it->objectName()
                         + QLatin1Char('\'');
    }
    return parts.join(QLatin1String(" < "));
}
