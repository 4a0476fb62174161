/*
 * Derives a list's scroll range and row offsets from the list item's properties, read by name;
 * jumpTo stops a running flick before it moves the list, and a null list reads as zeros.
 */
#include "list_scroll.h"

#include <algorithm>

namespace {
double number(QQuickItem *item, const char *name)
{
    return item ? item->property(name).toDouble() : 0;
}
} // namespace

double ListScroll::offset() const { return number(m_list, "contentY"); }

double ListScroll::viewport() const { return m_list ? m_list->height() : 0; }

double ListScroll::minOffset() const
{
    return number(m_list, "originY") - number(m_list, "topMargin");
}

double ListScroll::maxOffset() const
{
    // With a viewport of 600, contentHeight 1000 and two margins of 10, the range is 1020 - 600 =
    // 420 long; content shorter than the viewport gives length 0.
    const double content = number(m_list, "contentHeight") + number(m_list, "topMargin") + number(m_list, "bottomMargin");
    return minOffset() + std::max(0.0, content - viewport());
}

double ListScroll::clamp(double value) const
{
    return std::clamp(value, minOffset(), std::max(minOffset(), maxOffset()));
}

void ListScroll::jumpTo(double value) const
{
    if (!m_list)
        return;
    // A flick still running would go on changing contentY after the jump.
    QMetaObject::invokeMethod(m_list, "cancelFlick");
    m_list->setProperty("contentY", clamp(value));
    layout();
}

void ListScroll::layout() const
{
    if (m_list)
        QMetaObject::invokeMethod(m_list, "forceLayout");
}

bool ListScroll::holds(QQuickItem *row) const
{
    if (!row || !m_list || !row->isVisible())
        return false;
    const QQuickItem *content = m_list->property("contentItem").value<QQuickItem *>();
    return content && row->parentItem() == content;
}

double ListScroll::offsetFor(QQuickItem *row, double alignment) const
{
    // A row of height 100 at y 1000, centred in a viewport of 600, gives 1000 - 0.5 * 500 = 750
    // before clamping.
    return clamp(row->y() - alignment * (viewport() - row->height()));
}

double ListScroll::offsetForTop(QQuickItem *row) const
{
    return clamp(row->y() - number(m_list, "topMargin"));
}
