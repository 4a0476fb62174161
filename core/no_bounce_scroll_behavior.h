#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The application's scroll behaviour: no scroll view bounces past its ends.
// Every Flickable (ListView, GridView, the view of a ScrollView, ...) in the
// target's tree stops at its bounds, those created later included (pages
// pushed, sheets shown, delegates and loaded items). New items are handled
// once their creation has finished, so a bounds behaviour set in QML does
// not win over this one. A change of an item's children only marks the item;
// its children are looked at once, after the changes (a page with many
// items that is destroyed costs one step per item, not one look at every
// sibling left for each one that goes).
//
//   Item { id: root; NoBounceScrollBehavior { target: root } }
class NoBounceScrollBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit NoBounceScrollBehavior(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // Makes the item stop at its bounds when it is a Flickable; true when it is one.
    static bool stopAtBounds(QQuickItem *item);

signals:
    void targetChanged();

private:
    void childrenChanged();
    void schedule(QQuickItem *item);
    void scheduleApply();
    void apply();
    void walk(QQuickItem *item);

    QPointer<QQuickItem> m_target;
    QSet<const QQuickItem *> m_seen;
    QList<QPointer<QQuickItem>> m_pending;
    // Items whose children changed since the last look, once each (an
    // entry whose item is gone reads null).
    QHash<const QQuickItem *, QPointer<QQuickItem>> m_changed;
    bool m_scheduled = false;
};
