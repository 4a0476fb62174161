// A stored settings change, as the settings pages make it, until the
// notification queue has rebuilt the nine days of prayer reminders. The
// desktop facility keeps its pending list in a data folder of its own; the
// list holds both families (prayer reminders and verses of the day) and the
// rebuild replaces the first and keeps the second.
#include "app/app_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/test_support.h"
#include "platform/local_notifications.h"
#include "services/notification_service.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

// Waits for every job queued so far.
void drain()
{
    QCoro::waitFor(NotificationService::_enqueue(&nothing));
}

int familySize(const QList<NotificationRequest> &requests, const QString &prefix)
{
    int n = 0;
    for (const NotificationRequest &r : requests)
        n += QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString().startsWith(prefix);
    return n;
}

void settingsChangeRebuildsReminders(benchmark::State &state)
{
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30), QTimeZone("Europe/London")));
    FakeHostChannels channels;
    for (const char *method : {"updateWidgetData", "updateLocation", "setThemeColor", "syncSettings",
                               "sendDataToWatch", "savePrayerTimes"})
        channels.answer(u"sumavel/widgets"_s, QString::fromLatin1(method), QVariant());
    DesktopLocalNotifications desktop;
    desktop.setUseNotificationServer(false);
    LocalNotifications::setInstance(&desktop);
    AppMain::_appDidFinishLaunching();
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    QCoro::waitFor(NotificationService::init());
    drain();
    const auto pending = QCoro::waitFor(desktop.pendingRequests());
    if (familySize(pending, u"PRAYERTIMES_"_s) < 40 || familySize(pending, u"LastNotificationReminderQuran"_s) != 1) {
        state.SkipWithError("the start-up build did not set both families");
        return;
    }

    const int writesBefore = desktop.saveCount();
    int method = 3;
    for (auto _ : state) {
        method = method == 3 ? 2 : 3; // MWL and ISNA in turn: every change moves Fajr and Isha
        PrayerSettings::setCalculationMethod(method);
        PrayerSettings::storeSettingData();
        drain();
    }
    state.counters["pending"] = double(QCoro::waitFor(desktop.pendingRequests()).size());
    state.counters["list writes per change"] = double(desktop.saveCount() - writesBefore) / double(state.iterations());
    NotificationService::_resetForTest();
    LocalNotifications::setInstance(nullptr);
}
BENCHMARK(settingsChangeRebuildsReminders)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
