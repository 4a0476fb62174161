/*
 * Computes the five prayer times of today for the widget's position and puts them into the rows
 * model. Each refresh takes one snapshot of the app group, reads colour, engine settings and sound
 * flags from it, runs the engine, finds the next prayer and fills the rows, in that order.
 * Refreshes come from loading, from appearing and from the location manager's callback. The
 * 24-hour texts are kept beside the displayed ones because the search for the next prayer parses
 * them; both lists and the sound flags share the row index.
 */
#include "today_view_controller.h"
#include "base/place_zone.h"
#include "base/log_categories.h"

#include "device_time.h"
#include "location_manager.h"
#include "pray_time.h"
#include "url_opener.h"

#include <QDebug>
#include <QTime>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {
const QString kInvalid = QStringLiteral("-----");

// A 24-hour "HH:mm" text as decimal hours with two decimals ("15:09" is
// "15.15"); a text that is no time stays as it is.
QString decimalHours(const QString &text)
{
    const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!t.isValid())
        return kInvalid;
    char buffer[16];
    // Hours are not padded: "05:20" is 320 minutes and gives "5.33". The last minute of the day,
    // "23:59", gives "23.98".
    std::snprintf(buffer, sizeof buffer, "%.2f", (t.hour() * 60 + t.minute()) / 60.0);
    return QString::fromLatin1(buffer);
}
} // namespace

TodayViewController::TodayViewController(const GlanceStore &appGroup, const GlanceStore &own, UrlOpener *opener,
                                         LocationProvider locations, QObject *parent)
    : QObject(parent),
      m_userdefault(appGroup),
      m_own(own),
      m_opener(opener),
      m_locations(locations ? std::move(locations) : LocationProvider([]() -> LocationManager & {
          // Kept as a function, so the shared manager is not made, and no permission is asked for,
          // until viewDidLoad calls it. The row names below are also the keys of the sound flags
          // in the app group, so changing one changes which flag is read.
          return LocationManager::shared();
      })),
      m_rows({QStringLiteral("Fajr"), QStringLiteral("Dhuhr"), QStringLiteral("Asr"), QStringLiteral("Maghrib"),
              QStringLiteral("Isha")})
{
}

void TodayViewController::viewDidLoad()
{
    // Start from the stored start position, else from the app's manual place.
    m_location = QGeoCoordinate(0, 0);
    const auto saved = m_own.position(QStringLiteral("UserLastSavedLocation"), QStringLiteral("long"));
    const auto manual = m_userdefault.position(QStringLiteral("Manual_Location"), QStringLiteral("long"));
    // The widget's own saved position wins over the app's manual place. With neither, the location
    // stays (0, 0), which getPrayerTimes() takes as no place.
    if (saved.shape == GlanceStore::Shape::Position)
        m_location = saved.coordinate;
    else if (manual.shape == GlanceStore::Shape::Position)
        m_location = manual.coordinate;
    // Computed before the location manager is first touched, so stored data can fill the rows
    // without waiting for a fix.
    getPrayerTimes();
    m_locations().setDidUpdateLocation([this](bool) {
        // The callback's argument carries no position; the place is asked for afresh, which
        // applies the user's present choice of automatic or manual.
        m_location = m_locations().currentLocation();
        getPrayerTimes();
    });
}

void TodayViewController::viewWillAppear()
{
    getPrayerTimes();
}

void TodayViewController::touchesBegan()
{
    openMainApp();
}

void TodayViewController::widgetPerformUpdate(const std::function<void(UpdateResult)> &completion)
{
    // Calling an empty std::function would throw. The times are not recomputed here; that happens
    // in the refreshes.
    if (completion)
        completion(UpdateResult::NewData);
}

void TodayViewController::openMainApp()
{
    if (m_opener)
        m_opener->openUrl(QUrl(openAppUrl()));
}

void TodayViewController::readThemeColor(const GlanceStore::Values &group)
{
    QColor color = defaultThemeColor();
    const QVariant stored = group.value(QStringLiteral("ThemeColorValue"));
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int) {
        // The integer is read as 0xAARRGGBB: 4278255360 is 0xFF00FF00, opaque green.
        const QColor candidate = QColor::fromRgba(static_cast<QRgb>(stored.toLongLong()));
        // The range is checked on the full integer, because the cast would turn -1 into opaque
        // white. A fully transparent colour, such as 65280 (0x0000FF00), is passed over as well,
        // and the default stays.
        if (stored.toLongLong() > 0 && stored.toLongLong() <= 0xFFFFFFFFLL && candidate.alpha() > 0)
            color = candidate;
    }
    // Signalled only on a real change, since this runs at every refresh.
    if (color != m_themeColor) {
        m_themeColor = color;
        emit themeColorChanged();
    }
}

TodayViewController::EngineSettings TodayViewController::readEngineSettings(const GlanceStore::Values &group) const
{
    // Missing entries read 0, which is also the engine's default for each of its own settings.
    EngineSettings settings{group.integer(QStringLiteral("Selected_Calculation_Method")),
                            group.integer(QStringLiteral("Selected_Juristic_Method")),
                            group.integer(QStringLiteral("Selected_Adjust_Method")),
                            group.integer(QStringLiteral("Selected_Daylight_Saving_Time")),
                            std::nullopt,
                            {}};
    // The app's manual place (the host keeps it in the group only while
    // location is manual) has its times in the place's zone: the zone's
    // offset today when the app stored the zone, else the offset the app
    // stored with the place. The widget's own choice of following the
    // device (IsQuibla) keeps the device's zone.
    const QVariant hours = group.value(QStringLiteral("TimeZoneHourDifference"));
    const bool manual = !group.flag(QStringLiteral("isAutolocation")) && !m_own.flag(QStringLiteral("IsQuibla"))
        && group.position(QStringLiteral("Manual_Location"), QStringLiteral("long")).shape
            == GlanceStore::Shape::Position;
    if (manual && hours.isValid()) {
        bool ok = false;
        const double value = hours.toDouble(&ok);
        // Civil offsets reach at most 14 hours from UTC, so 5.5 is kept and 19800 is refused. A
        // refused value leaves placeZoneHours unset, and the device's zone applies unless a zone
        // name is found below.
        if (ok && std::isfinite(value) && std::fabs(value) <= 14)
            settings.placeZoneHours = value;
        else
            qCWarning(lcWidget).noquote() << "TodayViewController: TimeZoneHourDifference unreadable, the device's zone is used";
    }
    if (manual) {
        const QByteArray id = group.value(QStringLiteral("ManualLocationTimeZone")).toString().toUtf8();
        // A valid zone name takes precedence over the stored hours, because its offset can be
        // worked out for today's date.
        if (PlaceZone::zone(id).isValid())
            settings.placeZone = id;
        else if (static QByteArray reported; !id.isEmpty() && std::exchange(reported, id) != id)
            qCWarning(lcWidget).noquote() << "TodayViewController: unknown zone of the manual place"
                                          << QString::fromUtf8(id).left(64) << "- its stored offset is used";
    }
    return settings;
}

QStringList TodayViewController::fivePrayerTimes(const EngineSettings &settings, qint64 format) const
{
    companion::PrayTime engine(settings.juristic, settings.calculation);
    // The setters ignore a value out of range, so a bad stored setting leaves the engine at its
    // previous value.
    engine.setHighLatitudsMethod(settings.highLatitudes);
    engine.setTimeFormat(format);
    // The daylight-saving choice moves the device's own zone, which is taken
    // as in force at today's local noon (daylight saving already included).
    const double choice = settings.daylightSaving == 0 ? 0.0 : settings.daylightSaving == 1 ? -1.0 : 1.0;
    const QDateTime now = companion::DeviceTime::now();
    // The calendar day is taken in the device's zone, the same day the engine computes for.
    const QDate today = now.toTimeZone(companion::DeviceTime::zone()).date();
    const std::optional<double> placeHours = settings.placeZone.isEmpty()
        ? settings.placeZoneHours
        : PlaceZone::hoursOn(settings.placeZone, today);
    // The daylight-saving choice is added to the place's offset as well as to the device's: 0 adds
    // nothing, 1 takes an hour off and any other value adds one. A place at 5.5 with choice 1 is
    // computed with 4.5.
    const double zone = choice + placeHours.value_or(companion::PrayTime::getTimeZone(now));
    const QVariantList day = engine.prayerTimesDate(now, m_location.latitude(), m_location.longitude(), zone);
    QStringList five;
    // The engine returns seven times; Sunrise (1) and Sunset (4) are skipped, which leaves the
    // order of the rows. A missing entry becomes the invalid text, so the list always has five.
    for (int i : {0, 2, 3, 5, 6})
        five << (i < day.size() ? day.at(i).toString() : kInvalid);
    return five;
}

void TodayViewController::getPrayerTimes()
{
    // The app group is read afresh, once for the whole refresh.
    const GlanceStore::Values group = m_userdefault.read();
    readThemeColor(group);
    // Exactly (0, 0) stands for no place yet. The refresh ends before the rows are touched, so
    // they keep what they last showed; the theme colour has already been updated.
    if (m_location.latitude() == 0 && m_location.longitude() == 0) {
        m_arrPrayerTimes.clear();
        return;
    }
    const EngineSettings settings = readEngineSettings(group);
    const qint64 format = group.integer(QStringLiteral("Selected_Time_Format_Method"));
    m_isPrayerNotificationOn = group.flag(QStringLiteral("Selected_Prayer_Notification_On_or_Off"));
    // Rebuilt in row order, because setContentData() looks the flags up by row number.
    m_soundFlags.clear();
    for (int i = 0; i < m_rows.rowCount(); ++i)
        m_soundFlags << group.flag(m_rows.row(i).name);
    // The next prayer is always found from 24-hour times; format 3 shows
    // them as decimal hours. A format out of range is the engine's 24-hour.
    m_times24 = fivePrayerTimes(settings, 0);
    // The decimal texts are derived from the 24-hour ones rather than from the engine's format 3,
    // which gives unrounded numbers instead of texts.
    if (format == 3) {
        m_arrPrayerTimes.clear();
        for (const QString &t : std::as_const(m_times24))
            m_arrPrayerTimes << decimalHours(t);
    } else {
        // Formats 1 and 2 need a second run of the engine; the settings are the same, so each row
        // still means the same prayer.
        m_arrPrayerTimes = format == 1 || format == 2 ? fivePrayerTimes(settings, format) : m_times24;
    }
    compare_Prayer();
}

void TodayViewController::compare_Prayer()
{
    // Going through "HH:mm" drops the seconds, so 15:09:40 counts as 15:09.
    const QTime clock = QTime::fromString(companion::DeviceTime::now().toString(QStringLiteral("HH:mm")),
                                          QStringLiteral("HH:mm"));
    m_arrPrayerComplete.clear();
    m_nextRow = -1;
    for (int i = 0; i < m_times24.size(); ++i) {
        const QTime time = QTime::fromString(m_times24.at(i), QStringLiteral("HH:mm"));
        if (!time.isValid())
            continue; // "-----" never passes, and is never the next prayer
        // The comparison is strict, so a prayer remains the next one during its own minute. With
        // 05:10, 12:20 and 15:09 as the first times, a clock of 15:09 marks row 2, and 15:10 moves
        // on to a later row. When every time has passed, m_nextRow stays -1 and no row is marked.
        if (clock > time)
            m_arrPrayerComplete << m_times24.at(i);
        else if (m_nextRow < 0)
            m_nextRow = i;
    }
    setContentData();
}

void TodayViewController::setContentData()
{
    if (m_arrPrayerTimes.isEmpty())
        return;
    // Bounded by both lists, since setRow() and at() need an existing index.
    for (int i = 0; i < m_rows.rowCount() && i < m_arrPrayerTimes.size(); ++i) {
        // The reference stays good across setRow(), which neither changes the name nor adds rows.
        const QString &name = m_rows.row(i).name;
        // The icon shows sound only when notifications as a whole and this prayer's own flag are
        // both on; value() reads false past the end of the list.
        const bool sound = m_isPrayerNotificationOn && m_soundFlags.value(i);
        m_rows.setRow(i, m_arrPrayerTimes.at(i), sound ? QStringLiteral("icon_Sound_On") : QStringLiteral("icon_Sound_Off"),
                      i == m_nextRow);
        qCInfo(lcWidget).noquote() << QStringLiteral("Lable <Text: lblTime%1; text = '%2'>").arg(name, m_arrPrayerTimes.at(i));
    }
}
