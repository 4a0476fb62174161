#include "prayer_timings_state.h"

#include "core/hijri_calendar.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "prayer_calc.h"
#include "platform/clock.h"
#include "services/fir_analytics.h"

#if __has_include("services/notification_service.h")
#include "services/notification_service.h"
#define SUMAVEL_HAS_NOTIFICATION_SERVICE 1
#endif

#include <QLocale>
#include <QPointer>

namespace {
const QString kMasterKey = QStringLiteral("Selected_Prayer_Notification_On_or_Off");

qint64 secondsOfDay(const QDateTime &now)
{
    return now.time().hour() * 3600 + now.time().minute() * 60 + now.time().second();
}

// The index the screen counts to: the first readable time that is not
// before the current minute; 5 when none is left (after Isha). An
// uncomputable time is skipped instead of holding the countdown.
int nextIndexOf(const QStringList &five, int minuteOfDay)
{
    for (int i = 0; i < five.size(); ++i) {
        const std::optional<int> minutes = hhmmMinutes(five.at(i));
        if (minutes && *minutes >= minuteOfDay)
            return i;
    }
    return 5;
}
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
        getPayerTime(m_shownDay);
        comparePrayer();
    });
    connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, &PrayerTimingsState::changed);
    viewWillAppear();
}

void PrayerTimingsState::viewWillAppear()
{
    updateAddress();
    const QDateTime now = Clock::instance().now();
    getPayerTime(now);
    comparePrayer();
    m_shownDay = now;
    FirAnalytics::logEvent(QStringLiteral("prayer_page_visit"));
}

void PrayerTimingsState::getPayerTime(const QDateTime &date)
{
    const QDateTime now = Clock::instance().now();
    m_table = PrayerCalc::fivePrayers(PrayerCalc::timesFormatted(date, PrayerSettings::timeFormatMethod()));
    const HijriDate hijri = HijriDate::fromGregorian(date.date().addDays(PrayerSettings::hijriAdjustDay()));
    m_header = QLocale(QLocale::English, QLocale::UnitedStates).toString(now.date(), QStringLiteral("dddd MMMM dd, yyyy"))
               + QLatin1Char('\n') + QString::number(hijri.day) + QLatin1Char(' ')
               + PrayerCalc::hijriMonthNames().value(hijri.month - 1) + QLatin1Char(' ')
               + QStringLiteral("%1").arg(hijri.year, 4, 10, QLatin1Char('0'));
    m_shownDayIsToday = utcDayString(now) == utcDayString(date);
    emit changed();
}

void PrayerTimingsState::comparePrayer()
{
    const QDateTime now = Clock::instance().now();
    const int minuteOfDay = now.time().hour() * 60 + now.time().minute();
    const QStringList today = PrayerCalc::fivePrayers(PrayerCalc::times24(now));
    const int format = PrayerSettings::timeFormatMethod();
    const int next = nextIndexOf(today, minuteOfDay);
    m_timer.stop();
    if (next < 5) {
        m_afterIsha = false;
        m_nextIndex = next;
        const QString name = PrayerCalc::prayerNames().at(next).toLower();
        m_banner = QStringLiteral("banner_") + name;
        m_nextLabel = L10n::instance().tr(name);
        m_nextTime = (format >= 1 && format <= 3) ? m_table.value(next) : today.value(next);
        m_countList = today;
    } else {
        m_afterIsha = true;
        const QDateTime tomorrow = now.addDays(1);
        m_banner = QStringLiteral("banner_fajr");
        m_countList = PrayerCalc::fivePrayers(PrayerCalc::times24(tomorrow));
        m_nextIndex = 0;
        m_nextLabel = L10n::instance().tr(QStringLiteral("fajr"));
        m_nextTime = PrayerCalc::timesFormatted(tomorrow, format).value(0);
    }
    m_timer.start();
    emit changed();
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
    const std::optional<int> target = hhmmMinutes(m_countList.value(m_nextIndex));
    if (!target)
        return;
    const QDateTime now = Clock::instance().now();
    const qint64 r = qint64(*target) * 60 - secondsOfDay(now);
    const qint64 h = r / 3600;
    const qint64 m = (r - h * 3600) / 60;
    const qint64 s = r - (r / 60) * 60;
    if (h <= 0 && m <= 0 && s <= 0) {
        comparePrayer();
        m_countdown = L10n::instance().tr(QStringLiteral("Now"));
    } else {
        m_countdown = PrayerCalc::countdownText(r);
    }
    emit changed();
}

void PrayerTimingsState::remainingTimeForNextPrayerForNextDay()
{
    const std::optional<int> fajr = hhmmMinutes(m_countList.value(m_nextIndex));
    const QDateTime now = Clock::instance().now();
    if (fajr)
        m_countdown = PrayerCalc::countdownText(qint64(*fajr) * 60 - secondsOfDay(now) + 86'400);
    comparePrayer();
    if (m_afterIsha) {
        m_shownDay = now.addSecs(86'400);
        getPayerTime(m_shownDay);
        m_nextTime = PrayerCalc::timesFormatted(m_shownDay, PrayerSettings::timeFormatMethod()).value(0);
    } else {
        m_shownDay = now;
        getPayerTime(now);
    }
    emit changed();
}

QCoro::Task<void> PrayerTimingsState::updateAddress()
{
    QPointer<PrayerTimingsState> self(this);
    const GeoPosition at = LocationService::instance().currentLocation();
    if (!Prefs::instance().getBool(QStringLiteral("isAutolocation")).value_or(true)) {
        const QString manual = Prefs::instance().getString(QStringLiteral("ManualLocationAddress")).value_or(QString());
        if (!manual.isEmpty()) {
            m_address = L10n::instance().tr(manual);
            emit changed();
            co_return;
        }
    }
    const std::optional<QString> place =
        co_await LocationService::instance().addressCityCountry(at.latitude, at.longitude);
    if (!self)
        co_return;
    m_address = L10n::instance().tr(place.value_or(QString()));
    emit changed();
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
    emit changed();
#ifdef SUMAVEL_HAS_NOTIFICATION_SERVICE
    NotificationService::reschedulePrayerNotifications();
#endif
}
