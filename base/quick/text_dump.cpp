#include "text_dump.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>

namespace {
// The text as read on the screen: a Text item that draws markup (styled or
// rich text, or markup it detected) shows its letters, not its tags.
QString shownText(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    if (!item->inherits("QQuickText"))
        return text;
    const int format = item->property("textFormat").toInt();
    const bool markup = format == Qt::RichText || format == 4 /* Text.StyledText */
        || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

void collect(QQuickItem *item, const QRectF &window, QStringList *out)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    // Only the items that draw text: a Button's text is drawn by its Text child.
    const bool drawsText = item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
    if (drawsText && item->width() > 0 && item->height() > 0) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QString text = shownText(item).trimmed();
        if (!text.isEmpty() && box.intersects(window))
            out->append(text.split(QLatin1Char('\n')).join(QLatin1Char(' ')));
    }
    if (item->clip()) {
        // Children outside a clipping parent are not seen.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (QQuickItem *child : item->childItems())
            collect(child, box.intersected(window), out);
        return;
    }
    for (QQuickItem *child : item->childItems())
        collect(child, window, out);
}
} // namespace

QStringList visibleTexts(QQuickItem *root)
{
    QStringList out;
    if (!root)
        return out;
    const QRectF window = root->window() ? QRectF(0, 0, root->window()->width(), root->window()->height())
                                         : QRectF(0, 0, root->width(), root->height());
    collect(root, window, &out);
    return out;
}
