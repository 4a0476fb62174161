/*
 * Holds the fixed tables behind the settings screens and the helpers that turn positions, offsets
 * and placemarks into text. The lists are function-local statics, built on first use and returned
 * by reference, so callers share one copy. Position carries meaning throughout: a setting's number
 * is an index into its option list, which itemAt reads with a bounds check.
 */
#include "settings_data.h"
#include "base/log_categories.h"

#include <QDebug>

QString itemAt(const QStringList &list, int index)
{
    // Stored numbers may lie outside a list, and QList::at requires a valid index, so the range is
    // tested first.
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index);
}

const QStringList &arrImsakMinutes()
{
    // Runs from 0 to 60 inclusive, 61 entries, so that index and minutes agree: index 1 is "1
    // minute", index 15 "15 minutes".
    static const QStringList minutes = [] {
        QStringList list;
        for (int m = 0; m <= 60; ++m)
            list << QString::number(m) + (m <= 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
        return list;
    }();
    return minutes;
}

namespace SettingsChoices {

const CalculationChoice &of(Row row)
{
    // The entries must stand in the order of the Row enum, since the row is the index. Within an
    // entry, optionKeys and analyticsValues run in parallel, and the settings log looks up the
    // saved number in optionKeys, so inserting or reordering options changes what existing numbers
    // mean. A fallback is such a position too: 3 in the first entry is the Muslim World League.
    static const CalculationChoice choices[Count] = {
        {QStringLiteral("Selected_Calculation_Method"), QStringLiteral("calculation_methods"),
         {QStringLiteral("ithna_ashari"), QStringLiteral("university_of_islamic_sciences_Karachi"),
          QStringLiteral("islamic_society_of_north_america_(ISNA)"), QStringLiteral("muslim_world_league_(MWL)"),
          QStringLiteral("umm_al_qura_makkah"), QStringLiteral("egyptian_general_authority_of_survey"),
          QStringLiteral("institute_of_geophysics_university_of_tehran"), QStringLiteral("custom_setting")},
         {QStringLiteral("Ithna Ashari"), QStringLiteral("University of Islamic Sciences"),
          QStringLiteral("Islamic Society of North America (ISNA)"), QStringLiteral("Muslim World League (MWL)"),
          QStringLiteral("Umm al-Qura, Makkah"), QStringLiteral("Egyptian General Authority of Survey"),
          QStringLiteral("Institute of Geophysics, University of Tehran"), QStringLiteral("Custom Setting")},
         QStringLiteral("calculation_method_change"), QStringLiteral("Calculation Method Name"), 3},
        {QStringLiteral("Selected_Juristic_Method"), QStringLiteral("juristic_methods"),
         {QStringLiteral("shafii_(Standard)"), QStringLiteral("hanafi")},
         {QStringLiteral("Shafii (standard)"), QStringLiteral("Hanafi")},
         QStringLiteral("juristic_method_change"), QStringLiteral("Juristic Method Name"), 0},
        {QStringLiteral("Selected_Adjust_Method"), QStringLiteral("adjusting_methods_higher_latitudes"),
         {QStringLiteral("middle_of_the_night"), QStringLiteral("1/7_of_the_night"), QStringLiteral("angle_based_method")},
         {QStringLiteral("middle of night"), QStringLiteral("1/7th of night"), QStringLiteral("Angle based method")},
         QStringLiteral("adjusting_method_change"), QStringLiteral("Adjusting Method Name"), 2},
        {QStringLiteral("Selected_Time_Format_Method"), QStringLiteral("time_formats"),
         {QStringLiteral("24_hour_format"), QStringLiteral("12_hour_format"),
          QStringLiteral("12_hour_format_with_no_suffix"), QStringLiteral("floating_point_number")},
         {}, {}, {}, 0},
        {QStringLiteral("Selected_Daylight_Saving_Time"), QStringLiteral("daylight_saving_time"),
         {QStringLiteral("auto"), QStringLiteral("-1 hour"), QStringLiteral("+1 hour")},
         {QStringLiteral("Auto"), QStringLiteral("-1"), QStringLiteral("+1")},
         QStringLiteral("day_light_saving_applied"), QStringLiteral("Day Light Saving"), 0},
    };
    // There is no bounds check: row must be one of the five settings, not Count itself.
    return choices[row];
}

const QStringList &hijriOptionKeys()
{
    // Position is offset plus 2, so -2 sits at 0 and 0 at 2. The texts must stay the same as those
    // hijriOptionKey builds.
    static const QStringList keys = {QStringLiteral("-2 days"), QStringLiteral("-1 day"), QStringLiteral("0 day"),
                                     QStringLiteral("1 day"), QStringLiteral("2 days")};
    return keys;
}

QString hijriOptionKey(int offset)
{
    // Only -2 and 2 take the plural within the sheet's range; 0, 1 and -1 use "day", as the list
    // above spells them.
    const bool plural = offset == -2 || offset == 2;
    return QString::number(offset) + (plural ? QStringLiteral(" days") : QStringLiteral(" day"));
}

} // namespace SettingsChoices

QString formatAddress(const Placemark &mark)
{
    QString text;
    // Each separator belongs to the part before it and is dropped along with an empty part: with
    // only a locality and a country the result is "Berlin, Germany", with no stray comma in front.
    const auto append = [&text](const QString &part, const char *separator) {
        if (!part.isEmpty())
            text += part + QLatin1String(separator);
    };
    if (mark.isoCountryCode == QLatin1String("TW")) {
        // Here the order runs from large to small. Taiwan, Taipei City, 110, Xinyi, Songgao Road
        // and 11 give "TaiwanTaipei City, 110 XinyiSonggao Road11".
        text = mark.country;
        append(mark.subAdministrativeArea, ", ");
        append(mark.postalCode, " ");
        append(mark.locality, "");
        append(mark.thoroughfare, "");
        append(mark.subThoroughfare, "");
        return text;
    }
    append(mark.subThoroughfare, " ");
    append(mark.thoroughfare, ", ");
    append(mark.postalCode, " ");
    append(mark.locality, ", ");
    append(mark.administrativeArea, " ");
    append(mark.country, "");
    return text;
}

QCoro::Task<std::optional<QString>> fullAddress(double latitude, double longitude)
{
    // Lives in the coroutine's frame, so the pointer passed to reverseGeocode stays valid while
    // this function is suspended.
    QString error;
    const QList<Placemark> marks = co_await LocationProvider::instance().reverseGeocode(latitude, longitude, &error);
    // A failure is told apart from an empty result by the error text: both return nothing, but
    // only the failure is logged.
    if (!error.isEmpty()) {
        qCWarning(lcSettings).noquote() << "getAddress failed: " + error;
        co_return std::nullopt;
    }
    if (marks.isEmpty())
        co_return std::nullopt;
    // A placemark whose parts are all empty gives an empty string here, not nothing.
    co_return formatAddress(marks.first());
}

const QList<AthanSound> &athanSounds()
{
    // The number in a display name is the place in the list, not the number in the file name:
    // "sound 5" plays sound1. The file name is the stored value, so renaming one cuts off choices
    // already saved.
    static const QList<AthanSound> sounds = {
        {QStringLiteral("sound 1"), QStringLiteral("azan")},     {QStringLiteral("sound 2"), QStringLiteral("azan_1")},
        {QStringLiteral("sound 3"), QStringLiteral("azan_fajr")}, {QStringLiteral("sound 4"), QStringLiteral("azan_madina")},
        {QStringLiteral("sound 5"), QStringLiteral("sound1")},   {QStringLiteral("sound 6"), QStringLiteral("sound2")},
        {QStringLiteral("sound 7"), QStringLiteral("sound3")},   {QStringLiteral("sound 8"), QStringLiteral("sound4")},
        {QStringLiteral("sound 9"), QStringLiteral("sound5")},
    };
    return sounds;
}

QString athanSoundAsset(const QString &fileName)
{
    // "azan_fajr" becomes ":/assets/sounds/azan/azan_fajr.wav". The name is not checked, so it
    // must come from the list above.
    return QStringLiteral(":/assets/sounds/azan/") + fileName + QStringLiteral(".wav");
}
