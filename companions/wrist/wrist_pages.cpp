/*
 * Tells four borrowed page controllers when they come into use and go out of it. m_current is the
 * chosen page, m_shown the window's state, and m_active the page last told it is active. Both
 * setters work out activePage() and pass it to setActive(), which acts only on a difference.
 */
#include "wrist_pages.h"

#include "interface_controller.h"
#include "mosque_lists.h"
#include "prayer_times_controller.h"
#include "tasbih_controller.h"

WristPages::WristPages(InterfaceController *nextPrayer, PrayerTimesController *dayList, MosqueLists *mosques,
                       TasbihController *tasbih, QObject *parent)
    : QObject(parent), m_nextPrayer(nextPrayer), m_dayList(dayList), m_mosques(mosques), m_tasbih(tasbih)
{
}

QObject *WristPages::nextPrayer() const { return m_nextPrayer; }
QObject *WristPages::dayList() const { return m_dayList; }
QObject *WristPages::mosques() const { return m_mosques; }
QObject *WristPages::tasbih() const { return m_tasbih; }

void WristPages::setCurrentPage(int page)
{
    // Choosing the current page again does nothing, so its controller is not refreshed.
    if (page < 0 || page >= kPageCount || page == m_current)
        return;
    m_current = page;
    emit currentPageChanged();
    setActive(activePage());
}

void WristPages::setShown(bool shown)
{
    m_shown = shown;
    setActive(activePage());
}

void WristPages::setActive(int page)
{
    if (page == m_active)
        return;
    // The old page is told before the new one. -1 matches no case: hiding the window on page 1
    // only deactivates the day list, and showing it again only activates it.
    switch (m_active) {
    case 0: m_nextPrayer->didDeactivate(); break;
    case 1: m_dayList->didDeactivate(); break;
    case 2: m_mosques->didDeactivate(); break;
    case 3: m_tasbih->didDeactivate(); break;
    default: break;
    }
    m_active = page;
    switch (m_active) {
    case 0: m_nextPrayer->didBecomeActive(); break;
    case 1: m_dayList->didBecomeActive(); break;
    case 2: m_mosques->didBecomeActive(); break;
    case 3: m_tasbih->didBecomeActive(); break;
    default: break;
    }
}
