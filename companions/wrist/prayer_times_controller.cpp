/*
 * Keeps one shown day and derives the whole page from it. The buttons, an update from the delegate
 * and the page becoming active all lead to updateController(), which fetches the times, builds
 * both date texts, refills the rows and then emits displayChanged. The constructor only picks
 * today and starts the indicator, which runs until the first fill of the table stops it.
 */
#include "prayer_times_controller.h"

#include "device_time.h"
#include "extension_delegate.h"
#include "hijri_date.h"

#include <QLocale>

PrayerTimesController::PrayerTimesController(ExtensionDelegate *delegate, QObject *parent)
    : QObject(parent), m_delegate(delegate)
{
    connect(m_delegate, &ExtensionDelegate::UpdatePrayerView, this, &PrayerTimesController::getDataFromSession);
    WatchActivityIndicator::startActivityIndicator(&m_indicator);
    m_displayDate = ExtensionDelegate::nowToTheSecond().date();
    m_viewIsLoad = true;
}

void PrayerTimesController::btnBackClicked()
{
    m_displayDate = m_displayDate.addDays(-1);
    updateController();
}

void PrayerTimesController::btnNextClicked()
{
    m_displayDate = m_displayDate.addDays(1);
    updateController();
}

void PrayerTimesController::getDataFromSession()
{
    if (m_viewIsLoad)
        updateController();
}

void PrayerTimesController::updateController()
{
    m_arrPrayerTime = m_delegate->getPayerTime(m_displayDate);
    const HijriDate hijri = HijriDate::of(m_displayDate, companion::DeviceTime::zone());
    m_gregorian = QLocale().toString(m_displayDate, QStringLiteral("MMM dd, yyyy"));
    m_hijri = hijri.text();
    // Set before setupTableView(), which reads it. Today is asked again at every update, so a day
    // left open past midnight stops counting as today at the next one.
    m_isPresentDate = m_displayDate == ExtensionDelegate::nowToTheSecond().date();
    setupTableView();
    emit displayChanged();
}

void PrayerTimesController::setupTableView()
{
    WatchActivityIndicator::stopActivityIndicator(&m_indicator);
    const bool today = m_isPresentDate && m_delegate->hasSettings();
    // -1 stands for no next row: nextRow() is asked only for today and only once there are
    // settings.
    m_rows.setRows(m_delegate->arrPrayerTitle, m_arrPrayerTime, today ? m_delegate->nextRow() : -1, today);
}
