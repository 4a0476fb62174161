/*
 * Builds the settings log and writes it to disk. write takes the settings text first, waits for
 * the device's region and calendar, then joins the two and replaces the file in one step. The
 * address printed comes from the caller; currentAddress finds one for callers outside the settings
 * page, using the static value that rememberAddress and forgetAddress share for the whole run.
 */
#include "settings_log.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"

#include "settings_data.h"

#include "core/device_info.h"
#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/app_directories.h"
#include "platform/clock.h"

#include <QDebug>
#include <QDir>

QString SettingsLog::path()
{
    return AppDirectories::instance().documentsDir() + QLatin1Char('/') + QLatin1String(kFileName);
}

QString SettingsLog::settingsText(const std::optional<QString> &address)
{
    namespace C = SettingsChoices;
    // Stored numbers index the option keys, so the log shows the raw key, such as "hanafi" for
    // juristic method 1. A number outside the list leaves the name empty instead of failing.
    const auto option = [](C::Row row, int value) { return itemAt(C::of(row).optionKeys, value); };
    QString text;
    text += QStringLiteral("App Language = ") + L10n::instance().currentName() + QLatin1Char('\n');
    text += QStringLiteral("Hijri Adjustment = ") + QString::number(PrayerSettings::hijriAdjustDay()) + QLatin1Char('\n');
    text += QStringLiteral("preferred Address = ") + address.value_or(QStringLiteral("(null)")) + QLatin1Char('\n');
    text += QStringLiteral("calculationMethod = ") + option(C::CalculationMethod, PrayerSettings::calculationMethod()) + QLatin1Char('\n');
    text += QStringLiteral("JuristicMethods = ") + option(C::JuristicMethod, PrayerSettings::juristicMethod()) + QLatin1Char('\n');
    text += QStringLiteral("Adjusting method = ") + option(C::AdjustMethod, PrayerSettings::adjustMethod()) + QLatin1Char('\n');
    text += QStringLiteral("appTimeFormat = ") + option(C::TimeFormat, PrayerSettings::timeFormatMethod()) + QLatin1Char('\n');
    text += QStringLiteral("dayLightSaving = ") + option(C::DaylightSaving, PrayerSettings::daylightSavingTime()) + QLatin1Char('\n');
    // The difference in minutes is itself the index: 10 gives "10 minutes", and anything beyond 60
    // gives an empty text.
    text += QStringLiteral("suhurtime = ") + itemAt(arrImsakMinutes(), PrayerSettings::imsakTimeDiff()) + QLatin1Char('\n');
    // Both endings carry a line break, because write appends the device part directly after this
    // text.
    text += PrayerSettings::isPrayerNotificationOn() ? QStringLiteral("Prayer Notification is on\n")
                                                     : QStringLiteral("Prayer Notification is off from the app setting\n");
    return text;
}

QCoro::Task<QString> SettingsLog::deviceTimeZoneAndRegion()
{
    const QTimeZone zone = Clock::instance().timeZone();
    const QString zoneName = zone.isValid() ? QString::fromUtf8(zone.id()) : QString();

    QString regionText;
    // The host's region comes first. Without it the locale's code fills both halves, as in
    // "DE-DE", and the fixed sentence is used only when that code is empty too.
    if (const auto region = co_await DeviceInfo::region()) {
        regionText = region->code + QLatin1Char('-') + region->name;
    } else {
        const QString code = DeviceInfo::localeRegionCode();
        regionText = code.isEmpty() ? QStringLiteral("Region information not available")
                                    : code + QLatin1Char('-') + code;
    }

    QString calendarText = QStringLiteral("not available");
    if (const auto calendar = co_await DeviceInfo::calendar())
        calendarText = calendar->calendar + QStringLiteral(" (") + calendar->locale + QLatin1Char(')');

    co_return QStringLiteral("Device TimeZone = ") + zoneName + QStringLiteral(" \n Device region = ") + regionText
        + QStringLiteral("\n Device calendar = ") + calendarText;
}

bool SettingsLog::writeSettingsLog(const QString &text)
{
    const QString file = path();
    QString error;
    if (!AtomicFile::write(file, text.toUtf8(), &error)) {
        qCWarning(lcSettings).noquote() << "writeTextToFile failed: " + QDir::toNativeSeparators(file) + QStringLiteral(": ")
                + error;
        return false;
    }
    return true;
}

QCoro::Task<bool> SettingsLog::write(std::optional<QString> address)
{
    // The settings are read now; the device part may take a moment.
    const QString settings = settingsText(address);
    // The address is taken by value and the settings text is a local, so both outlast this
    // suspension; changes made meanwhile do not reach this log.
    const QString device = co_await deviceTimeZoneAndRegion();
    co_return writeSettingsLog(settings + device);
}

namespace {
std::optional<std::optional<QString>> &remembered()
{
    // The two levels mean different things. An empty outer optional says no address was ever
    // remembered; a filled outer with an empty inner one says the settings page reported having no
    // address.
    static std::optional<std::optional<QString>> address;
    return address;
}
} // namespace

void SettingsLog::rememberAddress(const std::optional<QString> &address)
{
    // Passing an empty address still fills the outer optional, so it is remembered as "none" and
    // is not the same as forgetAddress.
    remembered() = address;
}

void SettingsLog::forgetAddress()
{
    remembered().reset();
}

std::optional<QString> SettingsLog::currentAddress()
{
    // A remembered "none" is returned as it is, without falling back to the manual place.
    if (remembered())
        return *remembered();
    // With automatic location a stored manual address does not describe the place in use, so it is
    // left out.
    if (PrayerSettings::isAutoLocation())
        return std::nullopt;
    const std::optional<QString> manual = Prefs::instance().getString(QStringLiteral("ManualLocationAddress"));
    // An empty stored text counts as no address, so the log prints "(null)" and not a blank.
    return manual && !manual->isEmpty() ? manual : std::nullopt;
}
