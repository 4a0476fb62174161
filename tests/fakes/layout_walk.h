#pragma once

// A walk over what a window draws, as a reader looks at it: the shown texts
// and small pictures of each page, where they are painted and what of them
// can be seen. It finds texts drawn over texts or pictures of the same page,
// texts elided or cut by their own box, by a clipping parent or by the
// window, and texts that lie outside the window. It also finds what a reader
// cannot read well: texts too small, texts too faint against what is drawn
// behind them, texts set at the wrong side of a right-to-left row and
// strings that mix both reading directions without isolating one of them.
// Used by the right-to-left test and the layout check over every route.

#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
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
    bool typed = false; // a text field's or text area's own text, read for legibility only
    bool large = false; // a picture larger than an icon: only a neighbour in a row
    QString cut; // why some of it can never be seen, empty when all of it can
};

inline bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

inline bool isTyped(const QQuickItem *item)
{
    return item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

inline bool isImage(const QQuickItem *item)
{
    if (!(item->inherits("TintedImage") || item->inherits("QQuickImage")))
        return false;
    const QUrl source = item->property("source").toUrl();
    return item->width() > 2 && item->height() > 2 && source.isValid() && !source.isEmpty();
}

// Icons and small pictures; larger ones are backdrops that texts lie on.
inline bool isPicture(const QQuickItem *item)
{
    return isImage(item) && item->width() <= 100 && item->height() <= 100;
}

inline QRectF boxOf(QQuickItem *item)
{
    return QRectF(0, 0, item->width(), item->height());
}

// The part of the item's box that is painted, in the item: a text's lines as
// aligned in its box (all of them, also beyond the box); a picture's box.
inline QRectF paintedLocal(QQuickItem *item)
{
    if (!isText(item) && !isTyped(item))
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
        const bool typed = isTyped(item) && !item->property("text").toString().trimmed().isEmpty()
                           && item->property("echoMode").toInt() == 0; // not a password's dots
        if (text || typed || isImage(item)) {
            Drawn d;
            d.item = item;
            d.layer = layer;
            d.text = text;
            d.typed = typed;
            d.large = !text && !typed && !isPicture(item);
            d.painted = paintedRect(item);
            d.visible = d.painted.intersected(visible);
            d.what = text || typed ? QStringLiteral("text \"") + item->property("text").toString().left(60)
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
            if (a.layer != b.layer || (!a.text && !b.text) || a.typed || b.typed || a.large || b.large)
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

// The size a text is drawn at, in the window's pixels; for a text that
// shrinks to fit its box, the smallest size it may shrink to.
inline qreal drawnSize(QQuickItem *item)
{
    const QFont font = item->property("font").value<QFont>();
    qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    if (item->property("fontSizeMode").toInt() != 0) { // not Text.FixedSize
        const qreal floor = font.pixelSize() > 0 ? item->property("minimumPixelSize").toReal()
                                                 : item->property("minimumPointSize").toReal() * 96.0 / 72.0;
        size = std::min(size, floor);
    }
    const QPointF a = item->mapToScene(QPointF(0, 0)), b = item->mapToScene(QPointF(0, 1));
    return size * std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Texts drawn smaller than `smallest` pixels, one line each.
inline QStringList smallTexts(const QList<Drawn> &drawn, qreal smallest)
{
    QStringList out;
    for (const Drawn &d : drawn) {
        if (!d.text && !d.typed)
            continue;
        const qreal size = drawnSize(d.item);
        if (size < smallest - 0.01)
            out << d.what + QStringLiteral(" is drawn at %1 px, less than %2 px").arg(size, 0, 'f', 1).arg(smallest);
    }
    return out;
}

// The relative luminance of a colour and the contrast ratio of two.
inline qreal luminance(QRgb c)
{
    const auto channel = [](int v) {
        const qreal s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline qreal contrast(QRgb a, QRgb b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast a reader needs: 4.5:1, and 3:1 from 18 px up.
inline qreal neededContrast(qreal size)
{
    return size >= 18 - 0.01 ? 3.0 : 4.5;
}

// The opacity the item is drawn with: its own times its parents'.
inline qreal drawnOpacity(QQuickItem *item)
{
    qreal opacity = 1;
    for (QQuickItem *it = item; it; it = it->parentItem())
        opacity *= it->opacity();
    return opacity;
}

// How well a text stands out: the contrast of its colour against what is
// drawn behind its lines (`behind`: the window drawn with every text
// hidden). A picture or pattern behind a text is read at its worst part,
// but for a few stray pixels.
inline qreal textContrast(const Drawn &d, const QImage &behind)
{
    const QRect area = d.visible.toAlignedRect().intersected(behind.rect());
    const QColor color = d.item->property("color").value<QColor>();
    const qreal alpha = color.alphaF() * drawnOpacity(d.item);
    QList<qreal> ratios;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb under = behind.pixel(x, y);
            const QRgb ink = qRgb(qRound(color.red() * alpha + qRed(under) * (1 - alpha)),
                                  qRound(color.green() * alpha + qGreen(under) * (1 - alpha)),
                                  qRound(color.blue() * alpha + qBlue(under) * (1 - alpha)));
            ratios << contrast(ink, under);
        }
    }
    if (ratios.isEmpty())
        return 21;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 50, ratios.end());
    return ratios.at(ratios.size() / 50);
}

// How well each text stands out from what is drawn behind it, in the order
// of `drawn`; -1 for what is not read (no text, nothing of it seen, a
// disabled control's text, dimmed on purpose as it cannot be used, or a text
// under a later layer, a sheet or an alert that covers it on purpose). The
// window is drawn with the texts hidden (this leaves the texts' opacity set
// to what it was, no longer bound).
inline QList<qreal> contrasts(QQuickWindow *window, const QList<Drawn> &drawn)
{
    QList<QPair<QQuickItem *, qreal>> hidden;
    for (const Drawn &d : drawn) {
        if (d.text || d.typed) {
            hidden.append({d.item, d.item->opacity()});
            d.item->setOpacity(0);
        }
    }
    const QImage behind = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    for (const auto &[item, opacity] : hidden)
        item->setOpacity(opacity);
    QList<QQuickItem *> layers;
    for (const Drawn &d : drawn) {
        if (!layers.contains(d.layer))
            layers.append(d.layer);
    }
    const auto covered = [&](const Drawn &d) {
        for (qsizetype i = layers.indexOf(d.layer) + 1; i < layers.size(); ++i) {
            if (layers[i]->mapRectToScene(boxOf(layers[i])).intersects(d.visible))
                return true;
        }
        return false;
    };
    QList<qreal> out;
    const qreal scale = behind.width() / std::max<qreal>(1, window->width());
    for (Drawn d : drawn) {
        if ((!d.text && !d.typed) || d.visible.width() < 1 || d.visible.height() < 1 || !d.item->isEnabled()
            || covered(d)) {
            out << -1;
            continue;
        }
        d.visible = QRectF(d.visible.topLeft() * scale, d.visible.size() * scale);
        out << textContrast(d, behind);
    }
    return out;
}

// The line that names a text too faint.
inline QString faintLine(const Drawn &d, qreal ratio, qreal needed)
{
    return d.what + QStringLiteral(" stands out %1:1 from what is behind it, less than %2:1")
                        .arg(ratio, 0, 'f', 2)
                        .arg(needed, 0, 'f', 1);
}

// Texts too faint against what is drawn behind them, one line each.
inline QStringList faintTexts(QQuickWindow *window, const QList<Drawn> &drawn, qreal *lowest = nullptr)
{
    const QList<qreal> ratios = contrasts(window, drawn);
    QStringList out;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (ratios[i] < 0)
            continue;
        const qreal needed = neededContrast(drawnSize(drawn[i].item));
        if (lowest)
            *lowest = std::min(*lowest, ratios[i]);
        if (ratios[i] < needed - 0.005)
            out << faintLine(drawn[i], ratios[i], needed);
    }
    return out;
}

// Bidirectional classes, coarsely: strong right-to-left letters, strong
// left-to-right letters, and the isolates that set a run apart.
inline bool isRightToLeft(char32_t c)
{
    const auto d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL;
}

// A string that holds letters of both reading directions where no isolate
// (U+2066 to U+2069) sets the one apart from the other: its runs are put in
// an order the reader does not expect.
inline bool mixesDirections(const QString &text)
{
    int depth = 0;
    bool left = false, right = false;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x2066 && c <= 0x2068)
            ++depth;
        else if (c == 0x2069)
            depth = std::max(0, depth - 1);
        else if (depth == 0) {
            left = left || QChar::direction(c) == QChar::DirL;
            right = right || isRightToLeft(c);
        }
    }
    return left && right;
}

// Texts whose string mixes the reading directions without isolation.
inline QStringList unisolated(const QList<Drawn> &drawn)
{
    QStringList out;
    for (const Drawn &d : drawn) {
        QString text = d.item->property("text").toString();
        if (d.item->property("textFormat").toInt() != Qt::PlainText && Qt::mightBeRichText(text)) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText(); // the letters, not the markup
        }
        if ((d.text || d.typed) && mixesDirections(text))
            out << d.what + QStringLiteral(" mixes both reading directions without isolating one");
    }
    return out;
}

// Right to left, texts set at the left of their row: a text whose box is
// wider than its lines and holds them at its left, but a text set at the end
// of its row (aligned right, and mirrored).
inline QStringList wrongSide(const QList<Drawn> &drawn)
{
    QStringList out;
    for (const Drawn &d : drawn) {
        if ((!d.text && !d.typed) || d.painted.width() < 1)
            continue;
        const QRectF box = d.item->mapRectToScene(boxOf(d.item));
        const int align = d.item->property("effectiveHorizontalAlignment").toInt();
        const bool rowEnd = d.item->property("horizontalAlignment").toInt() & Qt::AlignRight;
        if ((align & Qt::AlignLeft) && box.width() - d.painted.width() > 8 && !rowEnd)
            out << d.what + QStringLiteral(" is aligned to the left in a right-to-left row");
    }
    return out;
}

} // namespace layout
