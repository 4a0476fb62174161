#include "prayer_timings_state.h"

#include "core/hijri_calendar.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "prayer_calc.h"
#include "platform/clock.h"
#include "services/fir_analytics.h"

#include "services/notification_service.h"

#include <QLocale>
#include <QPointer>

namespace {
const QString kMasterKey = QStringLiteral("Selected_Prayer_Notification_On_or_Off");

} // namespace

PrayerTimingsState::PrayerTimingsState(QObject *parent)
    : QObject(parent)
    , m_shownDay(Clock::instance().now())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PrayerTimingsState::tick);
}

void PrayerTimingsState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&LocationService::locationChanged(), &CounterNotifier::changed, this, [this] {
        // The first position replaces the Kaaba fallback's "Makkah".
        if (m_addressIsFallback)
            updateAddress();
        comparePrayer();
        m_shownDay = m_next.day();
        getPayerTime(m_shownDay);
    });
    // A settings change while the page is shown (a manual place taking its
    // zone at start-up) shows at once.
    connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, [this] {
        comparePrayer();
        m_shownDay = m_next.day();
        getPayerTime(m_shownDay);
        emit soundChanged();
    });
    viewWillAppear();
}

void PrayerTimingsState::viewWillAppear()
{
    updateAddress();
    // The table shows the day of the next prayer: tomorrow once today's
    // last prayer has passed.
    comparePrayer();
    m_shownDay = m_next.day();
    getPayerTime(m_shownDay);
    FirAnalytics::logEvent(QStringLiteral("prayer_page_visit"));
}

void PrayerTimingsState::pageActivated()
{
    if (!std::exchange(m_covered, false))
        return;
    viewWillAppear();
}

void PrayerTimingsState::getPayerTime(const QDateTime &date)
{
    const QDateTime now = Clock::instance().now();
    m_table = PrayerCalc::fivePrayers(PrayerCalc::timesFormatted(date, PrayerSettings::timeFormatMethod()));
    const HijriDate hijri = HijriDate::fromGregorian(date.date().addDays(PrayerSettings::hijriAdjustDay()));
    // The header names the day whose times are shown.
    m_header = QLocale(QLocale::English, QLocale::UnitedStates).toString(date.date(), QStringLiteral("dddd MMMM dd, yyyy"))
               + QLatin1Char('\n') + QString::number(hijri.day) + QLatin1Char(' ')
               + PrayerCalc::hijriMonthNames().value(hijri.month - 1) + QLatin1Char(' ')
               + QStringLiteral("%1").arg(hijri.year, 4, 10, QLatin1Char('0'));
    m_shownDayIsToday = PrayerCalc::inTimesZone(now).date() == date.date();
    emit tableChanged();
}

void PrayerTimingsState::comparePrayer()
{
    m_timer.stop();
    m_next = NextPrayer::at(Clock::instance().now());
    m_afterIsha = m_next.afterIsha();
    // A next prayer without a readable time marks no row.
    m_nextIndex = hhmmMinutes(m_next.time24()) ? m_next.index() : -1;
    const QString name = m_next.name().toLower();
    m_banner = QStringLiteral("banner_") + name;
    m_nextLabel = L10n::instance().tr(name);
    // The same text as the dashboard's for the same prayer.
    m_nextTime = m_next.timeText();
    updateCountdown();
    m_timer.start();
    emit nextChanged();
}

bool PrayerTimingsState::updateCountdown()
{
    const std::optional<qint64> left = m_next.secondsLeft(Clock::instance().now());
    if (!left)
        return true; // an uncomputable time: the last text stays
    const bool ahead = *left > 0;
    m_countdown = ahead ? PrayerCalc::countdownText(*left) : L10n::instance().tr(QStringLiteral("Now"));
    emit countdownChanged();
    return ahead;
}

void PrayerTimingsState::tick()
{
    if (m_afterIsha)
        remainingTimeForNextPrayerForNextDay();
    else
        remainingTimeForNextPrayer();
}

void PrayerTimingsState::remainingTimeForNextPrayer()
{
    if (updateCountdown())
        return;
    // The prayer's minute: "Now" stays while the next prayer is found again.
    comparePrayer();
    m_countdown = L10n::instance().tr(QStringLiteral("Now"));
    emit countdownChanged();
}

void PrayerTimingsState::remainingTimeForNextPrayerForNextDay()
{
    updateCountdown();
    comparePrayer();
    // Tomorrow while today's prayers are over; the new day after midnight.
    m_shownDay = m_next.day();
    getPayerTime(m_shownDay);
}

QCoro::Task<void> PrayerTimingsState::updateAddress()
{
    QPointer<PrayerTimingsState> self(this);
    const quint64 turn = ++m_addressTurn; // an older request's answer comes too late
    const GeoPosition at = LocationService::instance().currentLocation();
    m_addressIsFallback = LocationService::instance().isKaabaFallback();
    if (m_addressIsFallback) {
        // No position yet: the times shown are Makkah's, and say so.
        m_address = L10n::instance().tr(QStringLiteral("Makkah"));
        m_addressNamed = false;
        emit addressChanged();
        co_return;
    }
    if (!Prefs::instance().getBool(QStringLiteral("isAutolocation")).value_or(true)) {
        const QString manual = Prefs::instance().getString(QStringLiteral("ManualLocationAddress")).value_or(QString());
        if (!manual.isEmpty()) {
            m_address = L10n::instance().tr(manual);
            m_addressNamed = true;
            emit addressChanged();
            co_return;
        }
    }
    // The position is known (the times are its own): a neutral placeholder
    // until the geocoder names it, the position itself if it names nothing.
    if (!m_addressNamed) {
        m_address = LocationService::pendingPlaceText();
        emit addressChanged();
    }
    const std::optional<QString> place =
        co_await LocationService::instance().addressCityCountry(at.latitude, at.longitude);
    if (!self || turn != m_addressTurn)
        co_return;
    m_addressNamed = place && !place->isEmpty();
    m_address = m_addressNamed ? L10n::instance().tr(*place) : LocationService::positionLabel(at.latitude, at.longitude);
    emit addressChanged();
}

QStringList PrayerTimingsState::prayerLabels() const
{
    QStringList out;
    for (const QString &name : PrayerCalc::prayerNames())
        out << L10n::instance().tr(name.toLower());
    return out;
}

QList<bool> PrayerTimingsState::soundOn() const
{
    const bool master = Prefs::instance().getBool(kMasterKey).value_or(true);
    QList<bool> out;
    for (const QString &name : PrayerCalc::prayerNames())
        out << (master && Prefs::instance().getBool(name).value_or(false));
    return out;
}

QStringList PrayerTimingsState::soundIcons() const
{
    QStringList out;
    for (bool on : soundOn())
        out << (on ? QStringLiteral("icon_Sound_On") : QStringLiteral("icon_Sound_Off"));
    return out;
}

QStringList PrayerTimingsState::rowIcons() const
{
    QStringList out;
    for (int row = 0; row < 5; ++row) {
        out << (row == m_nextIndex ? QStringLiteral("icon_pray_next")
                : m_next.rowPassed(row)            ? QStringLiteral("icon_pray_completed")
                                                   : QStringLiteral("icon_pray_remain"));
    }
    return out;
}

QStringList PrayerTimingsState::rowArts()
{
    QStringList out;
    for (const QString &name : PrayerCalc::prayerNames())
        out << QStringLiteral("img") + name;
    return out;
}

void PrayerTimingsState::clickSound(int index)
{
    if (index < 0 || index >= PrayerCalc::prayerNames().size())
        return;
    // The row's new state is the opposite of what it showed: with the
    // master switch off every row showed off, so the tap turns it on.
    const bool shown = soundOn().at(index);
    if (!Prefs::instance().getBool(kMasterKey).value_or(true)) {
        Prefs::instance().setBool(kMasterKey, true);
        PrayerSettings::storeSettingData();
    }
    Prefs::instance().setBool(PrayerCalc::prayerNames().at(index), !shown);
    emit soundChanged();
    // The reminders take the new sound choice.
    NotificationService::reschedulePrayerNotifications();
}

void PrayerTimingsState::precacheBanners(QQuickItem *context)
{
    if (m_bannersDecoded)
        return;
    m_bannersDecoded = true;
    PrayerBanners::precacheAll(context);
}
