#pragma once

#include "platform/location_provider.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The choice lists of the settings page and small helpers shared by the
// settings screens.

// The entry at index, or "" when index is negative or past the end.
QString itemAt(const QStringList &list, int index);

// "0 minute", "1 minute", "2 minutes" ... "60 minutes" (not translated);
// the position is the number of minutes.
const QStringList &arrImsakMinutes();

// One calculation setting chosen from an action sheet: its preference key,
// the title key of its row and sheet, the option keys (shown through L10n)
// and the untranslated values sent to analytics (empty: no event).
struct CalculationChoice
{
    QString prefKey;
    QString titleKey;
    QStringList optionKeys;
    QStringList analyticsValues;
    QString event;          // analytics event name, empty when none
    QString eventParameter; // the event's one parameter key
    int fallback = 0;       // the value shown when nothing is stored
};

namespace SettingsChoices {
// Rows 1 to 5 of the prayer-time section, in row order.
enum Row { CalculationMethod, JuristicMethod, AdjustMethod, TimeFormat, DaylightSaving, Count };
const CalculationChoice &of(Row row);

// The Hijri adjustment sheet: offsets -2..2 at positions 0..4.
const QStringList &hijriOptionKeys();
// The key shown for an offset: "-2 days", "-1 day", "0 day", "1 day", "2 days".
QString hijriOptionKey(int offset);
} // namespace SettingsChoices

// The one-line address of a placemark: "12 Main Street, 10115 Berlin,
// Berlin Germany"; in Taiwan the country first, then the district, the
// postal code, the locality and the street with no separators between the
// last three ("TaiwanTaipei City, Xinyi").
QString formatAddress(const Placemark &mark);
// The address of a position from the first placemark the geocoder finds;
// nothing when it finds none or fails ("getAddress failed: " logged).
QCoro::Task<std::optional<QString>> fullAddress(double latitude, double longitude);

// The athan sounds of the sound list: the name shown and the file name
// stored under Alaram_Selected_Sound and played.
struct AthanSound
{
    QString displayName;
    QString fileName;
};
const QList<AthanSound> &athanSounds();
// The application asset of a sound's file name.
QString athanSoundAsset(const QString &fileName);
