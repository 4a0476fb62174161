/*
 * Answers colour questions from one fixed table and computes tints and readable text colours.
 * Names go through lookup(), and named() adds the black fallback that the fixed getters share.
 * readable() builds on the helpers for luminance, mixing and contrast. No state changes after the
 * table is built; only borderThemeColor() without an argument depends on something outside, the
 * preferences.
 */
#include "app_colors.h"

#include "prefs.h"

#include <QHash>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {
// Values are 0xAARRGGBB, opacity first: 0x3F in "AppTheme_Opacity25" is 63 of 255, about a
// quarter. The table is built on the first call, so it can be used from other static initialisers
// too.
const QHash<QString, QRgb> &table()
{
    static const QHash<QString, QRgb> colors = {
        {QStringLiteral("AIBottomViewColor"), 0xFFE1EFFF},
        {QStringLiteral("AppTheme_Opacity25"), 0x3F037AFF},
        {QStringLiteral("ColorBackground"), 0xFFFFFFFF},
        {QStringLiteral("ColorIntroDeselect"), 0xFFA5D0FF},
        {QStringLiteral("Primary_Theme_Color"), 0xFF037AFF},
        {QStringLiteral("QuranAIBG"), 0xFFF2F8FF},
        {QStringLiteral("QuranAIBorderColor"), 0xFFABD3FF},
        {QStringLiteral("ScreenTitle"), 0xFF404040},
        {QStringLiteral("ThemeColor1"), 0xFF69B31E},
        {QStringLiteral("ThemeColor2"), 0xFF1ABC9C},
        {QStringLiteral("ThemeColor3"), 0xFF00A36C},
        {QStringLiteral("ThemeColor4"), 0xFF009933},
        {QStringLiteral("ThemeColor5"), 0xFF006400},
        {QStringLiteral("ThemeColor6"), 0xFF40E0D0},
        {QStringLiteral("ThemeColor7"), 0xFF8A9A5B},
        {QStringLiteral("ThemeColor8"), 0xFF4F7942},
        {QStringLiteral("ThemeColor9"), 0xFF556B2F},
        {QStringLiteral("ThemeColor10"), 0xFF01796F},
        {QStringLiteral("ThemeColor11"), 0xFF014D4E},
        {QStringLiteral("ThemeColor12"), 0xFF808000},
        {QStringLiteral("ThemeColor13"), 0xFF87CEEB},
        {QStringLiteral("ThemeColor14"), 0xFF007FFF},
        {QStringLiteral("ThemeColor15"), 0xFF0077BE},
        {QStringLiteral("ThemeColor16"), 0xFF0047AB},
        {QStringLiteral("ThemeColor17"), 0xFF003153},
        {QStringLiteral("ThemeColor18"), 0xFF4682B4},
        {QStringLiteral("ThemeColor19"), 0xFF9966CC},
        {QStringLiteral("ThemeColor20"), 0xFF683AB7},
        {QStringLiteral("ThemeColor21"), 0xFF603391},
        {QStringLiteral("ThemeColor22"), 0xFF966600},
        {QStringLiteral("ThemeColor23"), 0xFFF4A460},
        {QStringLiteral("ThemeColor24"), 0xFFE2725B},
        {QStringLiteral("ThemeColor25"), 0xFFB66A50},
        {QStringLiteral("ThemeColor26"), 0xFF9B111E},
        {QStringLiteral("ThemeColor27"), 0xFF8A3324},
        {QStringLiteral("lightBackgroundColor"), 0xFFF1F8FF},
        {QStringLiteral("lightGrayBorder"), 0xFFCECECE},
    };
    return colors;
}
} // namespace

AppColors *AppColors::create(QQmlEngine *, QJSEngine *)
{
    return new AppColors; // owned by the engine
}

std::optional<QColor> AppColors::lookup(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().cend())
        return std::nullopt;
    // fromRgba() keeps the opacity byte; the plain QColor constructor from a QRgb would make the
    // colour opaque.
    return QColor::fromRgba(*it);
}

QColor AppColors::named(const QString &name)
{
    return lookup(name).value_or(QColor::fromRgba(0xFF000000));
}

QStringList AppColors::themeNames()
{
    QStringList names;
    names.reserve(27);
    // Counting gives picker order, where sorted text would put "ThemeColor10" before
    // "ThemeColor2". The bound has to match the table, because a name without an entry is drawn
    // black by named().
    for (int i = 1; i <= 27; ++i)
        names << QStringLiteral("ThemeColor%1").arg(i);
    return names;
}

QStringList AppColors::allNames()
{
    QStringList names = table().keys();
    // A hash returns its keys in no fixed order, so without sorting the list could differ between
    // runs.
    names.sort();
    return names;
}

QColor AppColors::background()
{
    return named(QStringLiteral("ColorBackground"));
}

QColor AppColors::lightGrayBorder()
{
    return named(QStringLiteral("lightGrayBorder"));
}

QColor AppColors::introDeselect()
{
    return named(QStringLiteral("ColorIntroDeselect"));
}

namespace {
QColor withAlphaByte(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}
} // namespace

QColor AppColors::borderThemeColor()
{
    return borderThemeColor(Prefs::instance().themeColor());
}

// 0.15 and 0.05 of full opacity, rounded to the byte: 38 and 13.
QColor AppColors::borderThemeColor(const QColor &color)
{
    return withAlphaByte(color, 38);
}

QColor AppColors::lightTint(const QColor &color)
{
    return withAlphaByte(color, 13);
}

namespace {
// Turns one sRGB channel (0 to 1) into linear light: a straight line for very dark values, a power
// curve above. Luminance may only be summed from linear values.
qreal channelLuminance(qreal v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &c)
{
    // The three weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channelLuminance(c.redF()) + 0.7152 * channelLuminance(c.greenF())
           + 0.0722 * channelLuminance(c.blueF());
}

// A straight blend per channel: t = 0 gives a, t = 1 gives b. The result is opaque whatever the
// opacity of either colour.
QColor mixed(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}
} // namespace

qreal AppColors::contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AppColors::readable(const QColor &ink, const QColor &paper, qreal pixelSize)
{
    const QColor under = paper.toRgb();
    const QColor drawn = mixed(under, ink.toRgb(), ink.alphaF());
    // The default size of 0 falls under the stricter limit.
    const qreal needed = pixelSize >= 18 ? 3.0 : 4.5;
    // The ink goes back unchanged, with its own opacity, though the test was made on the blended
    // colour.
    if (contrast(drawn, under) >= needed)
        return ink;
    // Towards black on a light paper, towards white on a dark one: whichever
    // can stand out enough at all, the darker way first.
    const QColor black(Qt::black), white(Qt::white);
    // Paper of luminance 0.12 gives black 3.4 and white about 6.2: large text (limit 3) goes to
    // black, small text (limit 4.5) to white. One of the two always reaches 4.5, since their
    // contrasts multiply to 21.
    const QColor towards = contrast(black, under) >= needed || contrast(black, under) >= contrast(white, under) ? black : white;
    // The smallest step (in 1/256ths) that reaches the contrast.
    int lo = 0, hi = 256;
    // Halving works because the test changes from false to true only once along the way: even if
    // the ink must first cross the paper's own brightness, the contrast falls and then rises.
    // Steps below lo fall short, and hi either passes or is still 256, the full black or white. At
    // most nine rounds are needed.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // The extra 0.01 is a margin: a colour that only just passed could drop under the limit
        // once its channels are rounded to bytes.
        if (contrast(mixed(drawn, towards, mid / 256.0), under) >= needed + 0.01)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Opaque even for a translucent ink, whose opacity is already blended into drawn.
    return mixed(drawn, towards, lo / 256.0);
}
