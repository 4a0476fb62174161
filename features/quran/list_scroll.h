#pragma once

#include <QQuickItem>

// The scroll metrics of a ListView item, in the list's content
// coordinates: the offset range it can scroll over, its viewport and the
// place of a drawn row in it.
class ListScroll
{
public:
    explicit ListScroll(QQuickItem *list) : m_list(list) {}

    bool valid() const { return m_list != nullptr && viewport() > 0; }
    double offset() const;   // contentY
    double minOffset() const; // the top, margins included
    double maxOffset() const;
    double viewport() const;
    // Offset since the top (the scrolled pixels).
    double pixels() const { return offset() - minOffset(); }
    double maxExtent() const { return maxOffset() - minOffset(); }
    double clamp(double offset) const;
    // Jumps without animation.
    void jumpTo(double offset) const;
    // Lays out the rows for the current offset now.
    void layout() const;
    // Whether a drawn row lies in the list (a delegate of it).
    bool holds(QQuickItem *row) const;
    // The offset that puts the row at the alignment (0 top, 0.5 centred, 1 bottom).
    double offsetFor(QQuickItem *row, double alignment) const;
    // The offset that puts the row where the first row stands at the top:
    // its top edge the list's top margin below the viewport's top.
    double offsetForTop(QQuickItem *row) const;

private:
    QQuickItem *m_list;
};
