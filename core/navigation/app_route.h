#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Every screen that other features may open. The name of a value (its
// identifier, e.g. "prayerTimings") is how QML, the host's --route flag and
// the placeholder page refer to it.
namespace AppRouteMeta {
Q_NAMESPACE

enum class AppRoute {
    // prayer timetables
    prayerTimings, monthlyPrayerTimings, ramadanTimings, ramadanCountdown, islamicCalendar,
    // alarms
    alarm, alarmAdd, soundList,
    // Quran
    quran, quranDetail,
    // Quran assistant
    quranAI, quranAIChat, quranAIHistory,
    // content
    dua, duaDetail, kalimas, kalimaDetail, namesOfAllah, ramadanWishes, book,
    // education
    education, wudu, wuduDetail, pillars, salah, salahDetail,
    // tasbih and zakat tools
    tasbih, addTasbih, tasbihCount, zakat, addZakat,
    // finder
    moreOptions, qibla, mosquesFinder, map, makkahLive, dorvexa,
    // settings
    settings, info, webView, privacy, themeColor, rateApp, appUpdate,
    // account
    login, signup, forgotPassword, emailVerification, profile, editProfile,
};
Q_ENUM_NS(AppRoute)

// Beside the enumeration, so that every QHash finds it by argument lookup.
inline size_t qHash(AppRoute route, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(route), seed);
}

} // namespace AppRouteMeta

using AppRouteMeta::AppRoute;

// The identifier of a value ("prayerTimings").
QString appRouteName(AppRoute route);
// The value of an identifier (exact, case-sensitive), or nothing.
std::optional<AppRoute> appRouteFromName(const QString &name);
// All values in declaration order.
const QList<AppRoute> &allAppRoutes();
