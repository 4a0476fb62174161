/*
 * Builds the text styles as QFont values: the named weights go through roboto(), and roboto(),
 * quran() and system() all finish in sized(), which applies pixel size and weight.
 */
#include "app_font.h"

#include <QGuiApplication>
#include <QtMath>

namespace {
// Both values are forced into the range QFont accepts: a size of 0.4 rounds to 0 and becomes 1,
// and a weight of 1200 becomes 1000.
QFont sized(QFont font, qreal size, int weight)
{
    // Qt Quick text sizes are whole pixels; a fractional size rounds.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return font;
}
} // namespace

AppFont *AppFont::create(QQmlEngine *, QJSEngine *)
{
    return new AppFont; // owned by the engine
}

QFont AppFont::roboto(qreal size, int weight)
{
    QFont font(QString::fromLatin1(kFamily));
    return sized(font, size, weight);
}

QFont AppFont::quran(qreal size)
{
    QFont font(QString::fromLatin1(kQuranFamily));
    return sized(font, size, 400);
}

QFont AppFont::regular(qreal size) { return roboto(size, 400); }
QFont AppFont::light(qreal size) { return roboto(size, 300); }
QFont AppFont::medium(qreal size) { return roboto(size, 500); }
QFont AppFont::semiBold(qreal size) { return roboto(size, 600); }
QFont AppFont::bold(qreal size) { return roboto(size, 700); }

QFont AppFont::system(qreal size, const QVariantMap &options)
{
    bool ok = false;
    // A missing or non-numeric "weight" leaves ok false, so it falls back to 400, as zero and
    // negative weights do.
    int weight = options.value(QStringLiteral("weight")).toInt(&ok);
    if (!ok || weight <= 0)
        weight = 400;
    return sized(QGuiApplication::font(), size, weight);
}
