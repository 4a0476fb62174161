/*
 * Reads and writes the prayer settings in the preference store and combines them into prayer times
 * and the Hijri date. For times by date, newPrayTime() builds an engine from the stored choices,
 * _zone() works out the offset for that date, and the engine computes with both. The zone starts
 * from the device or the manual place, and the daylight-saving choice is added last.
 */
#include "prayer_settings.h"

#include "base/log_categories.h"
#include "base/place_zone.h"
#include "platform/clock.h"
#include "prefs.h"

#include <QLocale>
#include <QSet>
#include <cmath>

namespace {
Prefs &prefs() { return Prefs::instance(); }

// The fallback stands in only for a key without a value; a stored number is returned unchecked,
// whatever its range.
int intOr(const char *key, int fallback)
{
    return prefs().getInt(QString::fromLatin1(key)).value_or(fallback);
}
} // namespace

// With nothing stored the method is 3, mwl. That differs from a stored index out of range, which
// the engine turns into jafari.
int PrayerSettings::calculationMethod() { return intOr("Selected_Calculation_Method", 3); }
void PrayerSettings::setCalculationMethod(int value) { prefs().setInt(QStringLiteral("Selected_Calculation_Method"), value); }
int PrayerSettings::juristicMethod() { return intOr("Selected_Juristic_Method", 0); }
void PrayerSettings::setJuristicMethod(int value) { prefs().setInt(QStringLiteral("Selected_Juristic_Method"), value); }
// Unset gives 2, angleBased, whereas an index out of range ends up as midNight.
int PrayerSettings::adjustMethod() { return intOr("Selected_Adjust_Method", 2); }
void PrayerSettings::setAdjustMethod(int value) { prefs().setInt(QStringLiteral("Selected_Adjust_Method"), value); }
int PrayerSettings::timeFormatMethod() { return intOr("Selected_Time_Format_Method", 0); }
void PrayerSettings::setTimeFormatMethod(int value) { prefs().setInt(QStringLiteral("Selected_Time_Format_Method"), value); }
int PrayerSettings::daylightSavingTime() { return intOr("Selected_Daylight_Saving_Time", 0); }
void PrayerSettings::setDaylightSavingTime(int value) { prefs().setInt(QStringLiteral("Selected_Daylight_Saving_Time"), value); }
int PrayerSettings::imsakTimeDiff() { return intOr("Selected_Imsak_Time", 0); }
void PrayerSettings::setImsakTimeDiff(int value) { prefs().setInt(QStringLiteral("Selected_Imsak_Time"), value); }

// Automatic until a choice is stored, so a manual zone has no effect before then.
bool PrayerSettings::isAutoLocation()
{
    return prefs().getBool(QStringLiteral("isAutolocation")).value_or(true);
}
void PrayerSettings::setIsAutoLocation(bool value) { prefs().setBool(QStringLiteral("isAutolocation"), value); }

double PrayerSettings::timeZoneHourDiff()
{
    return prefs().getDouble(QStringLiteral("TimeZoneHourDifference")).value_or(0.0);
}
void PrayerSettings::setTimeZoneHourDiff(double value) { prefs().setDouble(QStringLiteral("TimeZoneHourDifference"), value); }

// A key that was never written and a stored empty text both read as empty, so callers need only
// one check for "no zone known".
QByteArray PrayerSettings::manualTimeZone()
{
    return prefs().getString(QStringLiteral("ManualLocationTimeZone")).value_or(QString()).toUtf8();
}

void PrayerSettings::setManualTimeZone(const QByteArray &ianaId)
{
    prefs().setString(QStringLiteral("ManualLocationTimeZone"), QString::fromUtf8(ianaId));
}

namespace {
// The manual zone when this machine knows it; a name it does not know is
// logged once per name, and the stored offset stands in for it.
QTimeZone knownManualZone()
{
    const QByteArray id = PrayerSettings::manualTimeZone();
    const QTimeZone zone = PlaceZone::zone(id);
    if (!zone.isValid() && !id.isEmpty()) {
        // Kept for the life of the process, since this runs for each zone computation of a manual
        // place and would otherwise log the same name every time.
        static QSet<QByteArray> reported;
        if (!reported.contains(id)) {
            reported.insert(id);
            qCWarning(lcPrayer).noquote() << "PrayerSettings: unknown zone of the manual place"
                                          << QString::fromUtf8(id).left(64) << "- its stored offset is used";
        }
    }
    return zone;
}
} // namespace

// The zone's own offset wins even when the stored one differs. For a zone at +1 in winter and +2
// in summer, a July date gives 2 although 1 may be stored; the stored number counts only when the
// zone gives no offset.
double PrayerSettings::manualZoneHours(const QDate &date)
{
    return PlaceZone::hoursOn(knownManualZone(), date).value_or(timeZoneHourDiff());
}

bool PrayerSettings::followManualZone()
{
    if (isAutoLocation())
        return false;
    const auto hours = PlaceZone::hoursOn(knownManualZone(), Clock::instance().now().date());
    // Without a usable zone the stored offset is the only one there is, so it is left as it
    // stands.
    if (!hours)
        return false;
    const auto stored = prefs().getDouble(QStringLiteral("TimeZoneHourDifference"));
    // Compared with a tolerance because both are fractional hours held as doubles. Stored 1
    // against 2 today is rewritten and gives true; 2 against 2 is not written again. A missing
    // value is always written.
    if (stored && std::fabs(*stored - *hours) < 1e-9)
        return false;
    setTimeZoneHourDiff(*hours);
    return true;
}

QString PrayerSettings::distanceType()
{
    return prefs().getString(QStringLiteral("DistanceType")).value_or(QStringLiteral("0"));
}
void PrayerSettings::setDistanceType(const QString &value) { prefs().setString(QStringLiteral("DistanceType"), value); }

bool PrayerSettings::isPrayerNotificationOn()
{
    return prefs().getBool(QStringLiteral("Selected_Prayer_Notification_On_or_Off")).value_or(true);
}
void PrayerSettings::setIsPrayerNotificationOn(bool value)
{
    prefs().setBool(QStringLiteral("Selected_Prayer_Notification_On_or_Off"), value);
}

// Choice 0 gives 0 and choice 1 gives -1; any other stored number, not only 2, gives +1.
double PrayerSettings::dayLightTime()
{
    const int choice = daylightSavingTime();
    if (choice == 0)
        return 0;
    return choice == 1 ? -1 : 1;
}

bool PrayerSettings::_isSouthAsia()
{
    // QLocale already maps the deprecated region codes to their successors.
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return false;
    const QString code = QLocale::territoryToCode(locale.territory()).toUpper();
    return code == QLatin1String("IN") || code == QLatin1String("PK") || code == QLatin1String("LK");
}

PrayTime PrayerSettings::newPrayTime()
{
    // PrayTime itself replaces an index outside its enumeration.
    return PrayTime(static_cast<CalculationMethod>(calculationMethod()),
                    static_cast<JuristicMethod>(juristicMethod()),
                    static_cast<AdjustMethodHigherLatitude>(adjustMethod()));
}

// The offset is looked up for the given date, not for now. A base of 5.5 with daylight-saving
// choice 2 gives 6.5. The engine has no influence on the result.
double PrayerSettings::_zone(const PrayTime &engine, const QDate &date)
{
    Q_UNUSED(engine)
    const double base = isAutoLocation() ? PrayTime::getZone(date) : manualZoneHours(date);
    return base + dayLightTime();
}

double PrayerSettings::_zone(const PrayTime &engine)
{
    return _zone(engine, Clock::instance().now().date());
}

// The date is used twice, for the zone and for the times, so both belong to the same day even
// across a clock change.
QStringList PrayerSettings::timesFor(const QDate &date, double lat, double lng)
{
    const PrayTime engine = newPrayTime();
    return engine.prayerTimesDate(date, lat, lng, _zone(engine, date));
}

QStringList PrayerSettings::timesFor(const QDateTime &date, double lat, double lng)
{
    return timesFor(date.date(), lat, lng);
}

QList<double> PrayerSettings::floatTimesFor(const QDate &date, double lat, double lng)
{
    const PrayTime engine = newPrayTime();
    return engine.prayerTimesFloat(date, lat, lng, _zone(engine, date));
}

QList<double> PrayerSettings::floatTimesFor(const QDateTime &date, double lat, double lng)
{
    return floatTimesFor(date.date(), lat, lng);
}

// zoneHours goes to the engine as it is: neither the location setting nor dayLightTime() is
// applied, so a caller who wants the daylight-saving choice must add it beforehand.
QStringList PrayerSettings::timesInZone(const QDate &date, double lat, double lng, double zoneHours)
{
    return newPrayTime().prayerTimesDate(date, lat, lng, zoneHours);
}

QList<double> PrayerSettings::floatTimesInZone(const QDate &date, double lat, double lng, double zoneHours)
{
    return newPrayTime().prayerTimesFloat(date, lat, lng, zoneHours);
}

// A day chosen by the user wins over the regional default, even when it is 0: in a South Asian
// locale a stored 0 gives 0, while no choice gives -1.
int PrayerSettings::hijriAdjustDay()
{
    if (prefs().getBool(QStringLiteral("changeHijri")).value_or(false))
        return intOr("SelectedHijariDay", 0);
    return _isSouthAsia() ? -1 : 0;
}

// The flag and the day go to the store in one call, because hijriAdjustDay() reads the day only
// when the flag is set and the two must agree.
bool PrayerSettings::setHijriAdjustDay(int days)
{
    return prefs().setValues({{QStringLiteral("changeHijri"), true}, {QStringLiteral("SelectedHijariDay"), days}});
}

QDateTime PrayerSettings::hijriDate()
{
    return Clock::instance().now().addDays(hijriAdjustDay());
}

// Made on first use and never deleted, so a reference to it stays valid until the process ends.
CounterNotifier &PrayerSettings::settingsStored()
{
    static CounterNotifier *notifier = new CounterNotifier;
    return *notifier;
}

int PrayerSettings::storeSettingData()
{
    // Read before the bump, because listeners run inside it and the value has moved on by the time
    // it returns.
    const int before = settingsStored().value();
    settingsStored().bump();
    return before;
}
