/*
 * Backs the wudu introduction and its step pager. The step contents sit in one constant table, and
 * the pager holds nothing but an index into it; title, image, text and the arrow states are all
 * derived from that index and share one change signal. The introduction opens the pager and logs
 * its own visit again once the user is back on it.
 */
#include "wudu_state.h"

#include "core/navigation/app_routes.h"
#include "core/screen_result.h"
#include "services/fir_analytics.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kIntroVisit = u"wudu_page_visit"_s;

// Holds plain pointers to literals, which are converted from UTF-8 at each read. An empty image
// means the step has no picture, and a null text means textOf builds the text itself.
struct WuduStep
{
    const char *title;
    const char *image;
    const char *text;
};

// The order here is the page order. The step numbers are written into the titles, so adding or
// removing a step means changing kCount and every "of 9" as well.
const WuduStep kSteps[WuduDetailState::kCount] = {
    {"Starting Supplication [1 of 9]", "", nullptr},
    {"Wash Your Hands [2 of 9]", "1wudu",
     "Wash your both hands to the wrist three times, ensuring that you are using your left hand to wash your right hand and vice versa. Make sure to wash in between your fingers and all the way up to your wrist. This act of washing hands should be repeated thrice."},
    {"Take water Into Mouth [3 of 9]", "2wudu",
     "Use your right hand to cup water in your mouth to the throat, gargle if necessary so that all the remaining food particles get out of your mouth.This act should be repeated thrice."},
    {"Washing Nose [4 of 9]", "3wudu",
     "Use your right hand to cup water and inhale it into your nose three times. Breathe in sharply and immediately throw out without harming yourself. If it is difficult for you to inhale water into your nose, you can use your left finger to wet your nose and can put water on the lower part of your nostril."},
    {"Wash Your Face [5 of 9]", "4wudu",
     "Wash your face three times by spreading your hands from your right ear to the left, and from the edge of the hair to the chin.This act should be repeated thrice."},
    {"Wash Your Arms [6 of 9]", "5wudu",
     "Wash your lower arms from wrists to elbows, leaving no part dry. From your wrist to your elbow; wash your right arm with your left hand three times and then wash your left arm with your right hand three times."},
    {"Clean Your Head [7 of 9]", "6wudu",
     "Wash your 1/4th head by your wet hands, and than clean your back side of your neck by your wet hand's palm's backside. Gently wipe your forehead from the eyebrow to the hairline, Do this one time."},
    {"Wash / Clean Your Ear [8 of 9]", "7wudu",
     "With the same water clean your ears inside out. Use index finger to clean inside of the ear and thumb to clean backside of the ear. Wash properly from the back of your neck. Use backside of your both hands to clean neck."},
    {"Wash Your Feet [9 of 9]", "8wudu",
     "Wash your right feet first and then the left feet. Especially wet toes three times Clean up the ankles and make sure that water reaches between the spaces in your toes. Use your pinky finger to clean the spaces between the toe and fingers."},
};

const WuduStep &stepAt(int index)
{
    // Clamping keeps the static lookups inside the table for any index: -1 gives entry 0, and 9
    // gives entry 8.
    return kSteps[std::clamp(index, 0, WuduDetailState::kCount - 1)];
}
} // namespace

void WuduState::opened()
{
    FirAnalytics::logEvent(kIntroVisit);
}

void WuduState::start()
{
    // The cast gives null when opening yields no ScreenResult; there is then no return to wait
    // for.
    auto *result = qobject_cast<ScreenResult *>(AppRoutes::instance().open(m_screen, AppRoute::wuduDetail, true));
    if (!result)
        return;
    // Passing this as context drops the connection if the state is destroyed first, and the
    // single-shot type ends it after one completion, so repeated starts don't pile up handlers.
    connect(result, &ScreenResult::completed, this, [this] {
        // The screen may be gone by the time the pager completes, in which case the QPointer is
        // null. The visit counts only if the introduction is on top again.
        if (m_screen && AppRoutes::instance().isRootTop(m_screen))
            FirAnalytics::logEvent(kIntroVisit);
    }, Qt::SingleShotConnection);
}

QString WuduDetailState::titleOf(int index)
{
    return QString::fromUtf8(stepAt(index).title);
}

QString WuduDetailState::imageOf(int index)
{
    return QString::fromUtf8(stepAt(index).image);
}

QString WuduDetailState::textOf(int index)
{
    if (const char *text = stepAt(index).text)
        return QString::fromUtf8(text);
    // Each of the two paragraphs starts with eight spaces, and a line of four spaces stands
    // between them.
    const QString indent(8, u' ');
    return indent
           + u"First of all you have to make Niyyah for Wudu. As per Islamic concept Niyyah refers to intention of doing or performing an act. In order to perform wudu truly by all your heart, you should focus seriously on what you are doing."_s
           + u'\n' + QString(4, u' ') + u'\n' + indent
           + u"Niyyah doesn't necessarily involves saying anything loud, but focusing on the phrase 'Bismillah' is an adequate way to carry out the centering obligation."_s;
}

void WuduDetailState::opened()
{
    FirAnalytics::logEvent(u"wudu_detail_page_visit"_s);
}

void WuduDetailState::previous()
{
    if (m_index <= 0)
        return;
    --m_index;
    emit indexChanged();
}

void WuduDetailState::next()
{
    // The last index is 8: from 7 the pager moves to 8, and there it stays without a signal, in
    // step with canGoForward.
    if (m_index >= kCount - 1)
        return;
    ++m_index;
    emit indexChanged();
}
