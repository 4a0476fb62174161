#include "no_bounce_scroll_behavior.h"

namespace {
// QQuickFlickable::StopAtBounds.
constexpr int kStopAtBounds = 0;
} // namespace

bool NoBounceScrollBehavior::stopAtBounds(QQuickItem *item)
{
    if (!item || !item->inherits("QQuickFlickable"))
        return false;
    if (item->property("boundsBehavior").toInt() != kStopAtBounds)
        item->setProperty("boundsBehavior", kStopAtBounds);
    return true;
}

void NoBounceScrollBehavior::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
    if (target)
        schedule(target);
}

void NoBounceScrollBehavior::childrenChanged()
{
    // Marked only: an item losing its children one by one (being destroyed)
    // would otherwise be looked through once per child.
    auto *item = qobject_cast<QQuickItem *>(sender());
    if (!item)
        return;
    QPointer<QQuickItem> &marked = m_changed[item];
    if (marked == item)
        return;
    marked = item; // new, or in the place of a gone item at the same address
    scheduleApply();
}

void NoBounceScrollBehavior::schedule(QQuickItem *item)
{
    m_pending.append(item);
    scheduleApply();
}

void NoBounceScrollBehavior::scheduleApply()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &NoBounceScrollBehavior::apply, Qt::QueuedConnection);
}

void NoBounceScrollBehavior::apply()
{
    m_scheduled = false;
    const QList<QPointer<QQuickItem>> pending = std::exchange(m_pending, {});
    for (const QPointer<QQuickItem> &item : pending) {
        if (item)
            walk(item);
    }
    // Only the children not seen yet are new; the others are watched already.
    const auto changed = std::exchange(m_changed, {});
    for (const QPointer<QQuickItem> &item : changed) {
        if (!item)
            continue;
        for (QQuickItem *child : item->childItems()) {
            if (!m_seen.contains(child))
                walk(child);
        }
    }
}

void NoBounceScrollBehavior::walk(QQuickItem *item)
{
    if (m_seen.contains(item))
        return;
    m_seen.insert(item);
    const QQuickItem *key = item;
    connect(item, &QObject::destroyed, this, [this, key] { m_seen.remove(key); });
    connect(item, &QQuickItem::childrenChanged, this, &NoBounceScrollBehavior::childrenChanged);
    stopAtBounds(item);
    for (QQuickItem *child : item->childItems())
        walk(child);
}
