#pragma once

// The scroll views of a page and the steps a finger's flicks move them by,
// for the tests that look at what scrolling brings into view (the crawler,
// the layout check).
#include "base/quick/tap_targets.h"

#include <QList>
#include <QPair>
#include <QQuickItem>
#include <QRectF>
#include <algorithm>
#include <cmath>

// A scroll view of a page and the way a finger moves its content on: down
// (or across) to its end, or, where the content starts at the far end (a
// right-to-left row, a list that grows upwards), back to its beginning.
struct ScrollWay
{
    bool across = false;
    int sign = 1;
};

// The flicks of three quarters of a view each that scroll through it; after
// them the rest of a long view at once.
inline constexpr int kFlicks = 12;

// One step of scrolling, of three quarters of the view (a finger's flick),
// or, with `toEnd`, all the way. False at the end.
inline bool scrollStep(QQuickItem *view, ScrollWay way, bool toEnd)
{
    const bool across = way.across;
    const qreal extent = across ? view->width() : view->height();
    const qreal origin = view->property(across ? "originX" : "originY").toReal();
    const qreal content = view->property(across ? "contentWidth" : "contentHeight").toReal();
    const qreal first = origin - view->property(across ? "leftMargin" : "topMargin").toReal();
    const qreal last = std::max(first, origin + content + view->property(across ? "rightMargin" : "bottomMargin").toReal() - extent);
    const char *position = across ? "contentX" : "contentY";
    const qreal now = view->property(position).toReal();
    qreal next = way.sign > 0 ? std::min(last, now + extent * 0.75) : std::max(first, now - extent * 0.75);
    if (toEnd)
        next = way.sign > 0 ? last : first;
    if (std::abs(next - now) < 1)
        return false;
    view->setProperty(position, next);
    return true;
}

// The scroll views of the page a finger can move: shown, on screen,
// interactive, with more content than room in a direction they move in.
// Wheels (tumblers) turn in place and are left out.
inline QList<QPair<QQuickItem *, ScrollWay>> scrollViews(QQuickItem *page, QSizeF window)
{
    QList<QPair<QQuickItem *, ScrollWay>> out;
    for (QQuickItem *item : harness::shownItems(page)) {
        if (!item->inherits("QQuickFlickable") || !item->property("interactive").toBool())
            continue;
        bool wheel = false;
        for (QQuickItem *it = item; it && !wheel; it = it->parentItem())
            wheel = it->inherits("QQuickTumbler");
        const QRectF onScreen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (wheel || !onScreen.intersects(QRectF(QPointF(0, 0), window)))
            continue;
        const int direction = item->property("flickableDirection").toInt(); // 1 across, 2 down, 0 and 12 as needed
        const bool automatic = direction == 0 || direction == 12;
        for (const bool across : {false, true}) {
            const bool moves = automatic ? (across ? item->property("contentWidth").toReal() > item->width() + 1
                                                   : item->property("contentHeight").toReal() > item->height() + 1)
                                         : (direction & (across ? 1 : 2)) != 0;
            const bool atBeginning = item->property(across ? "atXBeginning" : "atYBeginning").toBool();
            const bool atEnd = item->property(across ? "atXEnd" : "atYEnd").toBool();
            if (moves && !(atBeginning && atEnd))
                out.append({item, ScrollWay{across, atEnd ? -1 : 1}});
        }
    }
    return out;
}
