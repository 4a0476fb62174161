#include "keyboard_navigation.h"

#include "base/quick/tap_targets.h"
#include "core/navigation/navigator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <algorithm>

namespace {
constexpr qreal kScrollMargin = 8;
// Rows a Tab looks ahead in a list for the next one that holds a control.
constexpr int kRowsAhead = 20;

// The attached object of the given QML type (Keys, Accessible) when the item
// has one; attached objects are children of their item.
QObject *attached(const QQuickItem *item, const char *type)
{
    for (QObject *child : item->children()) {
        if (child->inherits(type))
            return child;
    }
    return nullptr;
}

bool accessiblyIgnored(const QQuickItem *item)
{
    const QObject *accessible = attached(item, "QQuickAccessibleAttached");
    return accessible && accessible->property("ignored").toBool();
}

bool skipped(const QQuickItem *item)
{
    const auto *keyboard = static_cast<const KeyboardNavigationAttached *>(attached(item, "KeyboardNavigationAttached"));
    return keyboard && keyboard->skip();
}

// An item with key handlers of its own (Keys.onSpacePressed, ...) keeps its keys.
bool handlesKeys(const QQuickItem *item)
{
    const QObject *keys = attached(item, "QQuickKeysAttached");
    return keys && keys->property("enabled").toBool();
}

bool isTextField(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

QQuickItem *itemView(const QQuickItem *contentItem)
{
    QQuickItem *view = contentItem ? contentItem->parentItem() : nullptr;
    return view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem *>() == contentItem
               ? view
               : nullptr;
}

QQuickItem *rowAt(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// The part of the item that can be seen: its rectangle in the window, cut by
// the window and by every ancestor that clips.
QRectF visibleRect(QQuickItem *item)
{
    QQuickWindow *window = item->window();
    if (!window)
        return {};
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    rect &= QRectF(QPointF(0, 0), QSizeF(window->size()));
    for (QQuickItem *it = item->parentItem(); it && !rect.isEmpty(); it = it->parentItem()) {
        if (it->clip())
            rect &= it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    return rect;
}

// Whether scrolling can bring the item into the window: it lies in a view
// the user can scroll, and no ancestor inside that view clips it away.
bool reachable(QQuickItem *item)
{
    QQuickWindow *window = item->window();
    if (!window)
        return false;
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem *it = item->parentItem(); it; it = it->parentItem()) {
        if (isFlickable(it) && it->property("interactive").toBool())
            return !rect.isEmpty();
        if (it->clip())
            rect &= it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    return !(rect & QRectF(QPointF(0, 0), QSizeF(window->size()))).isEmpty();
}

bool opaque(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->opacity() <= 0)
            return false;
    }
    return true;
}

// Whether the item is laid out left to right on purpose inside a
// right-to-left window (LayoutMirroring.enabled: false under a mirrored
// ancestor). The attached object reads back the effective mirroring.
bool unmirroredIsland(const QQuickItem *item)
{
    const QObject *own = attached(item, "QQuickLayoutMirroringAttached");
    if (!own || own->property("enabled").toBool())
        return false;
    for (const QQuickItem *it = item->parentItem(); it; it = it->parentItem()) {
        if (const QObject *mirroring = attached(it, "QQuickLayoutMirroringAttached"))
            return mirroring->property("enabled").toBool();
    }
    return false;
}

// Puts the controls that stand side by side on one line (neighbours in the
// item tree) in right-to-left order; lines keep their order.
void readRightToLeft(QList<QQuickItem *> *stops)
{
    const auto rectOf = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // Only controls that scroll together can share a line: a list's row
    // scrolled out of view under a bar is on no line with the bar.
    const auto scroller = [](QQuickItem *item) {
        QQuickItem *it = item->parentItem();
        while (it && !isFlickable(it))
            it = it->parentItem();
        return it;
    };
    const auto sameLine = [&](QQuickItem *first, QQuickItem *next) {
        const QRectF a = rectOf(first);
        const QRectF b = rectOf(next);
        return scroller(first) == scroller(next) && std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 1
               && !a.contains(b) && !b.contains(a);
    };
    for (qsizetype start = 0; start < stops->size();) {
        qsizetype end = start + 1;
        while (end < stops->size() && sameLine((*stops)[end - 1], (*stops)[end]))
            ++end;
        std::stable_sort(stops->begin() + start, stops->begin() + end, [&](QQuickItem *a, QQuickItem *b) {
            return rectOf(a).center().x() > rectOf(b).center().x();
        });
        start = end;
    }
}

void collectInTree(QQuickItem *item, QList<QQuickItem *> *out);

void collect(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (!unmirroredIsland(item)) {
        collectInTree(item, out);
        return;
    }
    // A left-to-right part of a right-to-left page is still read from the right.
    QList<QQuickItem *> island;
    collectInTree(item, &island);
    readRightToLeft(&island);
    out->append(island);
}

void collectInTree(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (KeyboardNavigation::isStop(item))
        out->append(item);
    const QList<QQuickItem *> children = item->childItems();
    QQuickItem *view = itemView(item);
    if (!view) {
        for (QQuickItem *child : children)
            collect(child, out);
        return;
    }
    // A list's rows go by their index (the view reuses and reorders its
    // items), after its header and before the rest (the footer).
    QList<QQuickItem *> rows;
    const int count = view->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        if (QQuickItem *row = rowAt(view, i))
            rows.append(row);
    }
    QQuickItem *header = view->property("headerItem").value<QQuickItem *>();
    QQuickItem *footer = view->property("footerItem").value<QQuickItem *>();
    if (header && children.contains(header))
        collect(header, out);
    for (QQuickItem *row : std::as_const(rows))
        collect(row, out);
    for (QQuickItem *child : children) {
        if (rows.contains(child) || child == header)
            continue;
        // A row the view has let go of (scrolled away, kept alive until it
        // is destroyed or reused) is still a child, hidden by culling only:
        // it is no stop, or Tab would jump from the footer back into it.
        if (child != footer && attached(child, "QQuickItemViewAttached"))
            continue;
        collect(child, out);
    }
}

// The row of a list that holds the item, with its list and index; false
// when the item lies in no list.
bool rowOf(QQuickItem *item, QQuickItem **view, int *index)
{
    for (QQuickItem *it = item; it && it->parentItem(); it = it->parentItem()) {
        QQuickItem *list = itemView(it->parentItem());
        if (!list)
            continue;
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            if (rowAt(list, i) == it) {
                *view = list;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

bool inside(const QQuickItem *scope, const QQuickItem *item)
{
    return item && (scope == item || scope->isAncestorOf(item));
}
} // namespace

KeyboardNavigation::KeyboardNavigation(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

KeyboardNavigation::~KeyboardNavigation()
{
    qApp->removeEventFilter(this);
}

void KeyboardNavigation::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    auto follow = [this] {
        if (m_window)
            disconnect(m_window, nullptr, this, nullptr);
        m_window = m_target ? m_target->window() : nullptr;
        if (m_window) {
            connect(m_window, &QQuickWindow::afterAnimating, this, &KeyboardNavigation::updateRing);
            connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardNavigation::updateRing);
        }
        updateRing();
    };
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, follow);
    follow();
    emit targetChanged();
}

QQuickWindow *KeyboardNavigation::window() const
{
    return m_window;
}

QQuickItem *KeyboardNavigation::scope(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    QQuickItem *layer = Navigator::instance().modalLayer();
    return layer && layer->window() == window ? layer : window->contentItem();
}

bool KeyboardNavigation::isStop(QQuickItem *item)
{
    if (!item->isEnabled() || item->width() < 1 || item->height() < 1 || accessiblyIgnored(item) || skipped(item))
        return false;
    if (!item->activeFocusOnTab()) {
        if (!harness::reactsToTaps(item))
            return false;
        // A tap area over the whole window is a backdrop: a tap beside a
        // sheet's content, which the keyboard's Escape answers.
        QQuickWindow *window = item->window();
        if (window && item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                              .contains(QRectF(QPointF(0, 0), QSizeF(window->size()))))
            return false;
    }
    return opaque(item) && reachable(item);
}

QList<QQuickItem *> KeyboardNavigation::stops(QQuickItem *scope)
{
    QList<QQuickItem *> out;
    if (scope)
        collect(scope, &out);
    return out;
}

QQuickItem *KeyboardNavigation::makeNeighbourRow(QQuickItem *item, bool forward)
{
    QQuickItem *view = nullptr;
    int index = -1;
    if (!rowOf(item, &view, &index))
        return item;
    // Positioning a list at a row it has not made lets go of the rows it
    // shows and makes them anew: the focused control is then the same stop
    // of the new row at the same index.
    const qsizetype place = stops(rowAt(view, index)).indexOf(item);
    const auto counterpart = [&]() -> QQuickItem * {
        QQuickItem *row = rowAt(view, index);
        if (!row || row->isAncestorOf(item))
            return item;
        const QList<QQuickItem *> now = stops(row);
        return place >= 0 && place < now.size() ? now[place] : item;
    };
    const int count = view->property("count").toInt();
    for (int step = 1; step <= kRowsAhead; ++step) {
        const int next = forward ? index + step : index - step;
        if (next < 0 || next >= count)
            break;
        QQuickItem *row = rowAt(view, next);
        if (!row) {
            constexpr int contain = 4; // ItemView.Contain
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, next), Q_ARG(int, contain));
            row = rowAt(view, next);
        }
        if (!row || !stops(row).isEmpty())
            break;
    }
    return counterpart();
}

void KeyboardNavigation::scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *it = item->parentItem(); it; it = it->parentItem()) {
        if (!isFlickable(it) || !it->property("interactive").toBool())
            continue;
        const QRectF rect = item->mapRectToItem(it, QRectF(0, 0, item->width(), item->height()));
        auto scroll = [&](const char *position, const char *origin, const char *extent, const char *before,
                          const char *after, qreal start, qreal end, qreal size) {
            qreal delta = 0;
            if (start < 0 || end - start > size)
                delta = start - kScrollMargin;
            else if (end > size)
                delta = end - size + kScrollMargin;
            if (delta == 0)
                return;
            const qreal low = it->property(origin).toReal() - it->property(before).toReal();
            const qreal high = std::max(low, it->property(origin).toReal() + it->property(extent).toReal()
                                                 + it->property(after).toReal() - size);
            const qreal now = it->property(position).toReal();
            it->setProperty(position, std::clamp(now + delta, low, high));
        };
        scroll("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", rect.top(), rect.bottom(),
               it->height());
        if (it->property("contentWidth").toReal() > it->width())
            scroll("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", rect.left(), rect.right(),
                   it->width());
    }
}

void KeyboardNavigation::moveFocus(bool forward)
{
    QQuickWindow *window = this->window();
    QQuickItem *scope = KeyboardNavigation::scope(window);
    if (!scope)
        return;
    QQuickItem *current = window->activeFocusItem();
    if (inside(scope, current) && isStop(current))
        current = makeNeighbourRow(current, forward);
    const QList<QQuickItem *> all = stops(scope);
    if (all.isEmpty())
        return;
    const qsizetype at = all.indexOf(current);
    const qsizetype size = all.size();
    QQuickItem *next = at < 0 ? (forward ? all.first() : all.last()) : all[(at + (forward ? 1 : size - 1)) % size];
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(next);
    m_keyboardMode = true;
    updateRing();
}

QQuickItem *KeyboardNavigation::keyboardControl() const
{
    QQuickWindow *window = this->window();
    if (!m_keyboardMode || !window)
        return nullptr;
    QQuickItem *item = window->activeFocusItem();
    return item && inside(scope(window), item) && isStop(item) ? item : nullptr;
}

void KeyboardNavigation::keepFocusInScope()
{
    QQuickWindow *window = this->window();
    QQuickItem *scope = KeyboardNavigation::scope(window);
    if (!scope || scope == window->contentItem())
        return;
    if (!inside(scope, window->activeFocusItem()))
        scope->forceActiveFocus(Qt::OtherFocusReason);
}

void KeyboardNavigation::activate(QQuickItem *item)
{
    scrollIntoView(item);
    const QRectF rect = visibleRect(item);
    if (rect.isEmpty())
        return;
    // A finger's tap at the middle of what can be seen of the control.
    const QPointF at = rect.center();
    const QPointF global = m_window->mapToGlobal(at);
    m_tapping = true;
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(m_window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                        QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(m_window, &release);
    m_tapping = false;
}

bool KeyboardNavigation::deleteRow(QQuickItem *item)
{
    QQuickItem *scope = KeyboardNavigation::scope(window());
    for (QQuickItem *it = item; it && inside(scope, it); it = it->parentItem()) {
        if (it->metaObject()->indexOfMethod("keyDelete()") >= 0) {
            QMetaObject::invokeMethod(it, "keyDelete");
            return true;
        }
    }
    return false;
}

void KeyboardNavigation::setKeyboardMode(bool on)
{
    if (m_keyboardMode == on)
        return;
    m_keyboardMode = on;
    updateRing();
}

void KeyboardNavigation::followFocus()
{
    QQuickWindow *window = this->window();
    if (!m_keyboardMode || !window)
        return;
    QQuickItem *focus = window->activeFocusItem();
    QQuickItem *scope = KeyboardNavigation::scope(window);
    // A sheet or alert that opens takes the keyboard on its own item: the
    // focus goes on to its first control, where the ring shows it (an
    // alert's first button is Cancel where there is one).
    if (scope != m_followedScope.data()) {
        m_followedScope = scope;
        m_enteringLayer = scope && scope != window->contentItem();
    }
    if (m_enteringLayer) {
        if (!focus || !inside(scope, focus)) {
            m_enteringLayer = false;
        } else if (!isStop(focus)) {
            // Until the next key (the layer may take the focus back as it
            // completes, or have no laid-out control yet): each frame asks.
            const QList<QQuickItem *> inLayer = stops(scope);
            if (!inLayer.isEmpty())
                inLayer.first()->forceActiveFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (focus == m_followed.data() && !m_restoring)
        return; // each frame asks: only a new focus is looked at
    m_followed = focus;
    if (focus && inside(scope, focus) && isStop(focus)) {
        QQuickItem *view = nullptr;
        int index = -1;
        if (rowOf(focus, &view, &index)) {
            m_focusView = view;
            m_focusRow = index;
            m_focusPlace = stops(rowAt(view, index)).indexOf(focus);
        } else {
            m_focusView = nullptr;
        }
        return;
    }
    // The focused row went (the list rebuilt or reloaded it) and the focus
    // fell on the list or on one of its new rows: it goes to the same
    // control of the row at the same index once the list has made it.
    m_restoring = m_focusView && inside(m_focusView, focus);
    if (!m_restoring)
        return;
    QQuickItem *row = m_focusRow < m_focusView->property("count").toInt() ? rowAt(m_focusView, m_focusRow) : nullptr;
    const QList<QQuickItem *> now = row ? stops(row) : QList<QQuickItem *>();
    if (m_focusPlace >= 0 && m_focusPlace < now.size()) {
        m_restoring = false;
        now[m_focusPlace]->forceActiveFocus(Qt::OtherFocusReason);
    }
}

void KeyboardNavigation::updateRing()
{
    followFocus();
    QQuickItem *control = keyboardControl();
    const QRectF rect = control ? visibleRect(control) : QRectF();
    qreal radius = 0;
    if (control) {
        // The ring follows the corners of the control, or of what it fills.
        QQuickItem *shape = control;
        if (!shape->property("radius").isValid() && shape->parentItem()
            && shape->parentItem()->size() == shape->size())
            shape = shape->parentItem();
        radius = shape->property("radius").toReal();
    }
    const bool shown = !rect.isEmpty();
    if (shown == m_ringShown && rect == m_ringRect && radius == m_ringRadius)
        return;
    m_ringShown = shown;
    m_ringRect = rect;
    m_ringRadius = radius;
    emit ringChanged();
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    QQuickWindow *window = this->window();
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (watched == window && !m_tapping)
            setKeyboardMode(false);
        return false;
    case QEvent::ShortcutOverride: {
        // A focused control keeps Space, Return and Delete from the window's
        // shortcuts (Return confirms a dialog when no control is focused).
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (!item || item->window() != window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QQuickItem *control = keyboardControl();
        if (control != item || key->modifiers() != Qt::NoModifier || handlesKeys(item) || isTextField(item))
            return false;
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Delete) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        if (watched != window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        m_enteringLayer = false;
        keepFocusInScope();
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
            moveFocus(true);
            return true;
        }
        if (key->key() == Qt::Key_Backtab && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
            moveFocus(false);
            return true;
        }
        QQuickItem *control = keyboardControl();
        if (!control || modifiers != Qt::NoModifier || handlesKeys(control) || isTextField(control))
            return false;
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat())
                activate(control);
            return true;
        }
        if (key->key() == Qt::Key_Delete)
            return deleteRow(control);
        return false;
    }
    default:
        return false;
    }
}
