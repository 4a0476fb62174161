#pragma once

#include <QLoggingCategory>

// The logging categories of the application, the desktop host and the
// companions, one per area. Every line of ours goes through one of them, so
// that QT_LOGGING_RULES silences or raises an area:
//   QT_LOGGING_RULES="sumavel.*=false"                         none of ours
//   QT_LOGGING_RULES="sumavel.*=false;sumavel.cloud.debug=true" the cloud's only
// Lines print as they always have, "Component: text", without the category
// in front that Qt's default format would add; a QT_MESSAGE_PATTERN of the
// user's own (with %{category}) shows it. Called once by each program's main.
void keepLogLinesPlain();

Q_DECLARE_LOGGING_CATEGORY(lcApp)           // sumavel.app: start-up and the root
Q_DECLARE_LOGGING_CATEGORY(lcUi)            // sumavel.ui: screens, navigation, the UI kit
Q_DECLARE_LOGGING_CATEGORY(lcData)          // sumavel.data: preferences and databases
Q_DECLARE_LOGGING_CATEGORY(lcPrayer)        // sumavel.prayer: times, calendars, alarms
Q_DECLARE_LOGGING_CATEGORY(lcPlaces)        // sumavel.places: location, place search, mosques
Q_DECLARE_LOGGING_CATEGORY(lcCloud)         // sumavel.cloud: accounts, sync, analytics
Q_DECLARE_LOGGING_CATEGORY(lcNotifications) // sumavel.notifications
Q_DECLARE_LOGGING_CATEGORY(lcQuran)         // sumavel.quran: the Quran and its assistant
Q_DECLARE_LOGGING_CATEGORY(lcContent)       // sumavel.content: duas, books, education
Q_DECLARE_LOGGING_CATEGORY(lcTools)         // sumavel.tools: tasbih, zakat
Q_DECLARE_LOGGING_CATEGORY(lcSettings)      // sumavel.settings: settings, remote configuration, mail
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)      // sumavel.platform: the desktop's services (audio, web, links)
Q_DECLARE_LOGGING_CATEGORY(lcHost)          // sumavel.host: the desktop host
Q_DECLARE_LOGGING_CATEGORY(lcWidget)        // sumavel.widget: the home-screen widget (glance)
Q_DECLARE_LOGGING_CATEGORY(lcWatch)         // sumavel.watch: the watch companion (wrist)
