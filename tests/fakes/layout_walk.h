#pragma once

// A walk over what a window draws, as a reader looks at it: the shown texts
// and small pictures of each page, where they are painted and what of them
// can be seen. It finds texts drawn over texts or pictures of the same page,
// texts elided or cut by their own box, by a clipping parent or by the
// window, and texts that lie outside the window. Used by the right-to-left
// test and the layout check over every route.

#include <QQuickItem>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace layout {

struct Drawn
{
    QQuickItem *item = nullptr;
    QQuickItem *layer = nullptr; // the page or layer it belongs to
    QRectF painted;              // in the scene: a text's lines, a picture's box
    QRectF visible;              // what of it can be seen now (clips, the window)
    QString what;
    bool text = false;
    QString cut; // why some of it can never be seen, empty when all of it can
};

inline bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

// Icons and small pictures; larger ones are backdrops that texts lie on.
inline bool isPicture(const QQuickItem *item)
{
    if (!(item->inherits("TintedImage") || item->inherits("QQuickImage")))
        return false;
    const QUrl source = item->property("source").toUrl();
    return item->width() > 2 && item->height() > 2 && item->width() <= 100 && item->height() <= 100
           && source.isValid() && !source.isEmpty();
}

inline QRectF boxOf(QQuickItem *item)
{
    return QRectF(0, 0, item->width(), item->height());
}

// The part of the item's box that is painted, in the item: a text's lines as
// aligned in its box (all of them, also beyond the box); a picture's box.
inline QRectF paintedLocal(QQuickItem *item)
{
    if (!isText(item))
        return boxOf(item);
    const qreal w = item->property("contentWidth").toReal();
    const qreal h = item->property("contentHeight").toReal();
    const int align = item->property("effectiveHorizontalAlignment").toInt();
    qreal x = 0;
    if (align & Qt::AlignRight)
        x = item->width() - w;
    else if (align & Qt::AlignHCenter)
        x = (item->width() - w) / 2;
    const int valign = item->property("verticalAlignment").toInt();
    qreal y = 0;
    if (valign & Qt::AlignBottom)
        y = item->height() - h;
    else if (valign & Qt::AlignVCenter)
        y = (item->height() - h) / 2;
    QRectF rect(x, y, w, h);
    if (item->clip())
        rect = rect.intersected(boxOf(item));
    return rect;
}

// The painted part of the item in the scene, within its own box where the
// text ends there (a text is often a little taller than its box).
inline QRectF paintedRect(QQuickItem *item)
{
    return item->mapRectToScene(paintedLocal(item));
}

inline QString nameOf(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->objectName().isEmpty())
            return it->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

// "objectName/objectName/..." of the item's named ancestors and itself,
// from the outside in: what the allowances match against.
inline QString namePath(QQuickItem *item)
{
    QStringList names;
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->objectName().isEmpty())
            names.prepend(it->objectName());
    }
    return names.join(QLatin1Char('/'));
}

// Whether an interval [lo, hi] of a flickable's content can be scrolled into
// the window [a, b] of its view (both in the view's coordinates), with the
// view scrolled between min and max. An interval longer than the window is
// read as the view scrolls over it: both its ends must come into the window.
inline bool reachable(qreal lo, qreal hi, qreal a, qreal b, qreal now, qreal min, qreal max)
{
    // Content at `lo` (at scroll `now`) moves to lo - (s - now) at scroll s.
    if (hi - lo > b - a)
        return lo - a >= min - now - 1.5 && hi - b <= max - now + 1.5;
    const qreal from = std::max(hi - b, min - now);
    const qreal to = std::min(lo - a, max - now);
    return from <= to + 1.5;
}

struct Walk
{
    QSizeF window;
    QList<Drawn> drawn;

    // `clip` is what the clipping parents let through, in the scene, and
    // `scrolled` what the clipping scroll views let through at their present
    // scroll; `flicks` the scrolling views the item lies in, innermost last.
    void gather(QQuickItem *item, QQuickItem *layer, QRectF clip, QRectF scrolled, QList<QQuickItem *> flicks)
    {
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        const bool flick = item->inherits("QQuickFlickable");
        if (item->clip())
            (flick ? scrolled : clip) = (flick ? scrolled : clip).intersected(item->mapRectToScene(boxOf(item)));
        if (clip.isEmpty())
            return; // folded away on purpose
        const QRectF visible = clip.intersected(scrolled).intersected(QRectF(QPointF(0, 0), window));
        const bool text = isText(item) && !item->property("text").toString().trimmed().isEmpty();
        if (text || isPicture(item)) {
            Drawn d;
            d.item = item;
            d.layer = layer;
            d.text = text;
            d.painted = paintedRect(item);
            d.visible = d.painted.intersected(visible);
            d.what = text ? QStringLiteral("text \"") + item->property("text").toString().left(60)
                                + QStringLiteral("\" (") + namePath(item) + QLatin1Char(')')
                          : QStringLiteral("picture ") + item->property("name").toString() + QStringLiteral(" (")
                                + namePath(item) + QLatin1Char(')');
            if (text)
                d.cut = cutOf(item, d.painted, flicks);
            drawn.append(d);
        }
        // The pages of a stack other than its top one are not looked at.
        if (item->inherits("QQuickStackView")) {
            if (auto *top = item->property("currentItem").value<QQuickItem *>())
                gather(top, top, clip, scrolled, flicks);
            return;
        }
        if (flick)
            flicks.append(item);
        for (QQuickItem *child : item->childItems()) {
            // The overlay's layers (sheets, toasts) are pages of their own.
            const bool ownLayer = item->objectName() == QLatin1String("overlay") || item->inherits("QQuickOverlay");
            gather(child, ownLayer ? child : layer, clip, scrolled, flicks);
        }
    }

    // Why some of a text can never be seen: elided, cut by its box, by a
    // clipping parent, outside the window; an empty text when all is seen.
    QString cutOf(QQuickItem *item, const QRectF &painted, const QList<QQuickItem *> &flicks) const
    {
        if (item->property("truncated").toBool())
            return QStringLiteral("is elided");
        if (item->clip()) {
            const qreal w = item->property("contentWidth").toReal();
            const qreal h = item->property("contentHeight").toReal();
            if (w > item->width() + 1.5 || h > item->height() + 1.5)
                return QStringLiteral("is cut by its own box");
        }
        // Clipping parents up to the innermost scrolling view, then the
        // scrolling views (content may be scrolled into view), then the window.
        QQuickItem *flick = flicks.isEmpty() ? nullptr : flicks.last();
        for (QQuickItem *it = item->parentItem(); it && it != flick; it = it->parentItem()) {
            if (!it->clip())
                continue;
            const QRectF box = it->mapRectToScene(boxOf(it));
            if (!contains(box, painted))
                return QStringLiteral("is cut by ") + QString::fromLatin1(it->metaObject()->className()).section(
                                                          QStringLiteral("_QML"), 0, 0)
                       + QStringLiteral(" '") + nameOf(it) + QLatin1Char('\'');
        }
        // Each scrolling view, from the innermost out, must be able to bring
        // the text into the part of it that can be seen: its box within the
        // clipping parents up to the next view out (and the window, for the
        // outermost). An outer view then looks at where the inner view shows it.
        const QRectF window(QPointF(0, 0), this->window);
        QRectF target = painted;
        for (qsizetype i = flicks.size() - 1; i >= 0; --i) {
            QQuickItem *f = flicks[i];
            const QRectF box = f->mapRectToScene(boxOf(f));
            QRectF view = box;
            for (QQuickItem *it = f->parentItem(); it && (i == 0 || it != flicks[i - 1]); it = it->parentItem()) {
                if (it->clip())
                    view = view.intersected(it->mapRectToScene(boxOf(it)));
            }
            if (i == 0)
                view = view.intersected(window);
            const QRectF inView = f->mapRectFromScene(target);
            const QRectF seen = f->mapRectFromScene(view);
            const qreal x = f->property("contentX").toReal(), y = f->property("contentY").toReal();
            // The view's margins widen the range it scrolls over.
            const auto real = [f](const char *name) { return f->property(name).toReal(); };
            const qreal ox = real("originX") - real("leftMargin"), oy = real("originY") - real("topMargin");
            const qreal maxX = std::max(ox, real("originX") + real("contentWidth") + real("rightMargin") - f->width());
            const qreal maxY = std::max(oy, real("originY") + real("contentHeight") + real("bottomMargin") - f->height());
            if (seen.isEmpty() || !reachable(inView.left(), inView.right(), seen.left(), seen.right(), x, ox, maxX)
                || !reachable(inView.top(), inView.bottom(), seen.top(), seen.bottom(), y, oy, maxY))
                return QStringLiteral("cannot be scrolled into view in '") + nameOf(f) + QLatin1Char('\'');
            const QRectF shownIn = target.intersected(box);
            target = shownIn.isEmpty() ? box : shownIn;
        }
        if (flicks.isEmpty() && !contains(window, painted))
            return QStringLiteral("runs outside the window");
        return {};
    }

    static bool contains(const QRectF &outer, const QRectF &inner)
    {
        return inner.left() >= outer.left() - 1.5 && inner.right() <= outer.right() + 1.5
               && inner.top() >= outer.top() - 1.5 && inner.bottom() <= outer.bottom() + 1.5;
    }
};

inline bool related(QQuickItem *a, QQuickItem *b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// The texts and small pictures shown below root, in the window's size.
inline QList<Drawn> gatherDrawn(QQuickItem *root, const QSizeF &window)
{
    Walk walk{window, {}};
    const qreal far = 1e6;
    const QRectF all(-far, -far, 2 * far, 2 * far);
    walk.gather(root, root, all, all, {});
    return walk.drawn;
}

// Texts drawn over texts or pictures of the same page, one line each. Pairs
// that `stacked` accepts (a badge on its icon) are left out.
inline QStringList overlaps(const QList<Drawn> &drawn,
                           const std::function<bool(const Drawn &, const Drawn &)> &stacked = {})
{
    QStringList out;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < drawn.size(); ++j) {
            const Drawn &a = drawn[i], &b = drawn[j];
            if (a.layer != b.layer || (!a.text && !b.text))
                continue;
            const QRectF both = a.visible.intersected(b.visible);
            if (both.width() > 2 && both.height() > 2 && !related(a.item, b.item) && !(stacked && stacked(a, b)))
                out << a.what + QStringLiteral(" overlaps ") + b.what;
        }
    }
    return out;
}

// Texts that cannot be read whole, one line each, but those `allowed` takes.
inline QStringList cuts(const QList<Drawn> &drawn, const std::function<bool(const Drawn &)> &allowed = {})
{
    QStringList out;
    for (const Drawn &d : drawn) {
        if (!d.cut.isEmpty() && !(allowed && allowed(d)))
            out << d.what + QLatin1Char(' ') + d.cut;
    }
    return out;
}

} // namespace layout
