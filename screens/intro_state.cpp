/*
 * Drives the intro from its page view's scrolling. The view reports its offset to setScroll, which
 * turns it into a fractional page position; the model recolours the dots from that position, while
 * the rounded index picks the title, the description and whether Start shows. Creating the state
 * already marks the intro as shown, and start swaps in the home shell.
 */
#include "intro_state.h"

#include "screen_pages.h"

#include "core/navigation/app_routes.h"
#include "core/app_colors.h"
#include "core/prefs.h"

#include <algorithm>
#include <cmath>

namespace {
struct IntroPage
{
    const char *title;
    const char *description;
};

// Shown in English in every language.
constexpr IntroPage kPages[IntroPagesModel::kPageCount] = {
    {"Prayer Timing", "Stay on track with accurate prayer timings, tailored to your location."},
    {"Ramadan Timing", "Access daily Sehri and Iftar schedules to make your Ramadan fasting easier"},
    {"Quran/AI Quran Chat", "Explore the Quran and get answers to your questions with AI-powered assistance"},
    {"Color Theme Selection", "Customize your app experience with beautiful and soothing color themes"},
    {"Qibla Compass", "Find the Qibla direction with precision, no matter where you are"},
    {"Tasbih Counter", "Count your prayers effortlessly with our user-friendly Tasbih Counter"},
};

bool validPage(int page)
{
    return page >= 0 && page < IntroPagesModel::kPageCount;
}
} // namespace

int IntroPagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kPageCount;
}

QVariant IntroPagesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validPage(index.row()))
        return {};
    switch (role) {
    case TitleRole: return title(index.row());
    case DescriptionRole: return description(index.row());
    case ImageRole: return imageName(index.row());
    case DotColorRole: return dotColor(index.row(), m_position, Prefs::instance().themeColor());
    default: return {};
    }
}

QHash<int, QByteArray> IntroPagesModel::roleNames() const
{
    return {{TitleRole, "title"}, {DescriptionRole, "description"}, {ImageRole, "image"}, {DotColorRole, "dotColor"}};
}

QString IntroPagesModel::title(int page)
{
    return validPage(page) ? QString::fromUtf8(kPages[page].title) : QString();
}

QString IntroPagesModel::imageName(int page)
{
    // The number is the row in kPages, so a moved page needs its picture renamed too.
    return validPage(page) ? QStringLiteral("Intro") + QString::number(page) : QString();
}

QString IntroPagesModel::description(int page)
{
    return validPage(page) ? QString::fromUtf8(kPages[page].description) : QString();
}

QColor IntroPagesModel::dotColor(int page, qreal position, const QColor &theme)
{
    const QColor from = AppColors::introDeselect();
    // At position 2.25 the dot of page 2 takes 0.75 of the theme colour, page 3 takes 0.25, and
    // page 4 is clamped from -0.75 to 0.
    const qreal t = std::clamp<qreal>(1.0 - std::abs(position - page), 0.0, 1.0);
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), theme.redF()), mix(from.greenF(), theme.greenF()),
                            mix(from.blueF(), theme.blueF()), mix(from.alphaF(), theme.alphaF()));
}

void IntroPagesModel::setPosition(qreal position)
{
    if (m_position == position)
        return;
    m_position = position;
    // All rows are refreshed, since a jump can recolour dots far from the current page.
    emit dataChanged(index(0), index(kPageCount - 1), {DotColorRole});
}

IntroState::IntroState(QObject *parent)
    : QObject(parent)
{
    // Shown once, also when the user leaves it early.
    Prefs::instance().setIntroShown();
}

void IntroState::setScroll(qreal contentX, qreal width, bool rightToLeft)
{
    qreal position = 0; // before the view has a size
    // With width 400, page 2 sits at 800 left to right and at -1200 right to left; both come out
    // as 2.
    if (width > 0)
        position = rightToLeft ? -(contentX + width) / width : contentX / width;
    if (position != m_position) {
        m_position = position;
        m_pages.setPosition(position);
        emit positionChanged();
    }
    // Dragging past an end leaves the position outside 0..5 but not the index: 5.6 rounds to 6 and
    // is held at 5. Halfway, 2.5 already counts as page 3.
    const int index = std::clamp(int(std::lround(position)), 0, IntroPagesModel::kPageCount - 1);
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentIndexChanged();
    }
}

void IntroState::start()
{
    AppRoutes::instance().replaceRoot(ScreenPages::homeShell());
}
