#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// KeyboardNavigation.skip: true on an item that a finger uses but the
// keyboard has its own key for (the edge swipe that goes back: Escape).
class KeyboardNavigationAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool skip MEMBER m_skip NOTIFY skipChanged)

public:
    using QObject::QObject;
    bool skip() const { return m_skip; }

signals:
    void skipChanged();

private:
    bool m_skip = false;
};

// The keyboard's way through the window of the target, for every screen at
// once:
// - Tab and Shift+Tab move the focus from control to control of the top
//   modal layer (an open sheet, alert or presented page: the focus stays
//   inside it while it is open) or, without one, of the whole window (the
//   page on top, then the tab bar). The order is that of the item tree,
//   which is the reading order in both directions (right-to-left layouts
//   are mirrored, not reordered); a list's rows go by their index. A
//   control is what a finger can tap (a button, a field, a mouse area or
//   tap handler that something listens to) or an item that asks for the
//   focus (activeFocusOnTab), shown, enabled and not marked
//   Accessible.ignored or KeyboardNavigation.skip; a tap area over the whole window is a backdrop
//   (Escape answers it) and no stop. A control scrolled out of its view is
//   scrolled in, and a list's next row is made when it does not exist yet.
// - Space and Return on a focused control tap it, as a finger would; fields
//   keep both for editing, and an item with key handlers of its own keeps
//   its keys.
// - Delete on a focused list row runs keyDelete() of the row (the nearest
//   item that has one), which asks before it deletes.
// - The focus ring (FocusRing.qml) is drawn around the focused control while
//   the keyboard moves the focus, and hidden at the next touch or click.
//
//   Item { id: root; KeyboardNavigation { id: keys; target: root }  FocusRing { navigation: keys } }
class KeyboardNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(KeyboardNavigationAttached)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool ringShown READ ringShown NOTIFY ringChanged)
    // Where the ring goes, in the window's coordinates, and its corner radius.
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY ringChanged)
    Q_PROPERTY(qreal ringRadius READ ringRadius NOTIFY ringChanged)

public:
    explicit KeyboardNavigation(QObject *parent = nullptr);
    ~KeyboardNavigation() override;

    static KeyboardNavigationAttached *qmlAttachedProperties(QObject *object)
    {
        return new KeyboardNavigationAttached(object);
    }

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    bool ringShown() const { return m_ringShown; }
    QRectF ringRect() const { return m_ringRect; }
    qreal ringRadius() const { return m_ringRadius; }

    // The item the keyboard moves in: the top modal layer, else the window's content.
    static QQuickItem *scope(QQuickWindow *window);
    // The controls of scope that Tab stops at, in order.
    static QList<QQuickItem *> stops(QQuickItem *scope);
    // Whether the item is one of those controls (scope aside).
    static bool isStop(QQuickItem *item);

signals:
    void targetChanged();
    void ringChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *window() const;
    void moveFocus(bool forward);
    // Makes the next (or previous) row of the list that holds the item when
    // the list has not made it yet; returns the item, or its counterpart in
    // its row when the list made that row anew.
    static QQuickItem *makeNeighbourRow(QQuickItem *item, bool forward);
    static void scrollIntoView(QQuickItem *item);
    void activate(QQuickItem *item);
    bool deleteRow(QQuickItem *item);
    // The focused control that keys act on: a stop inside the scope, while
    // the keyboard moves the focus; else null.
    QQuickItem *keyboardControl() const;
    // Takes the focus off a page that an open sheet covers.
    void keepFocusInScope();
    void setKeyboardMode(bool on);
    void updateRing();
    // Keeps the place of the focused list row, and gives the focus back to
    // that row when the list makes it anew (the focus then falls on the list).
    void followFocus();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_keyboardMode = false;
    bool m_tapping = false;
    bool m_ringShown = false;
    QRectF m_ringRect;
    qreal m_ringRadius = 0;
    // Where the focused control sits in its list: the list, the row's index
    // and which of the row's stops it is (-1: in no list).
    QPointer<QQuickItem> m_followed;
    QPointer<QQuickItem> m_followedScope;
    bool m_enteringLayer = false; // a sheet opened: its first control takes the focus
    QPointer<QQuickItem> m_focusView;
    int m_focusRow = -1;
    qsizetype m_focusPlace = -1;
    bool m_restoring = false; // waiting for the list to make the focused row again
};
