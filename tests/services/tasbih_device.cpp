// One device of the tasbih two-device test, as a process of its own:
//
//   tasbih_device --store FILE --data DIR --email E --password P
//                 [--counters JSON] [--listen]
//
// With --counters (a JSON object, title -> beads counted) the device is new:
// signed out it gets its default counters, adds the missing titles and
// counts each one as far as asked, then signs in to the account and syncs,
// as the login page does. Without it the device is launched again on its
// data folder: its session is restored and it syncs as at every launch.
//
// It then prints one line "synced <list>", where <list> is a JSON array of
// {"id", "title", "progress"} in the store's order. With --listen it stays
// and prints "list <list>" after every change of the store until its
// standard input says "quit" or closes; without it, it quits.
// Exit codes: 0 done, 2 bad arguments, 3 no cloud, 4 sign-in failed.
#include "fakes/fake_cloud.h"
#include "core/prefs.h"
#include "platform/app_directories.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {
void print(const char *what)
{
    QJsonArray list;
    for (const TasbihModel &model : TasbihManager::shared().tasbihs()) {
        list.append(QJsonObject{{QStringLiteral("id"), model.id},
                                {QStringLiteral("title"), model.title},
                                {QStringLiteral("progress"), double(model.progress())}});
    }
    std::printf("%s %s\n", what, QJsonDocument(list).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Counts the counter of the title (added when the device has none) up to
// the beads given.
void count(const QString &title, int beads)
{
    TasbihManager &store = TasbihManager::shared();
    const auto same = [&](const TasbihModel &m) { return m.title == title; };
    if (std::none_of(store.tasbihs().cbegin(), store.tasbihs().cend(), same))
        QCoro::waitFor(store.addTasbih(TasbihModel::create(title, 33, {})));
    for (TasbihModel &model : store.tasbihs()) {
        if (model.title == title) {
            model.currentCount = beads;
            model.round = 1;
            store.updateTasbih(model);
            return;
        }
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption store(QStringLiteral("store"), {}, QStringLiteral("file"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("dir"));
    const QCommandLineOption email(QStringLiteral("email"), {}, QStringLiteral("address"));
    const QCommandLineOption password(QStringLiteral("password"), {}, QStringLiteral("text"));
    const QCommandLineOption counters(QStringLiteral("counters"), {}, QStringLiteral("json"));
    const QCommandLineOption listen(QStringLiteral("listen"));
    parser.addOptions({store, data, email, password, counters, listen});
    if (!parser.parse(app.arguments()) || !parser.isSet(store) || !parser.isSet(data)) {
        std::fprintf(stderr, "tasbih_device: %s\n", qPrintable(parser.errorText()));
        return 2;
    }

    DesktopAppDirectories dirs;
    dirs.setRoot(parser.value(data));
    AppDirectories::setInstance(&dirs);
    Prefs::instance().init(dirs.supportDir() + QStringLiteral("/preferences.json"));
    TestCloud cloud(parser.value(store));
    if (!cloud.ok())
        return 3;

    if (parser.isSet(counters)) {
        const QJsonDocument doc = QJsonDocument::fromJson(parser.value(counters).toUtf8());
        if (!doc.isObject()) {
            std::fprintf(stderr, "tasbih_device: --counters is not a JSON object\n");
            return 2;
        }
        UserSession::setCheckIsUserLogin(false);
        QCoro::waitFor(TasbihManager::shared().startSync());
        const QJsonObject wanted = doc.object();
        for (auto it = wanted.begin(); it != wanted.end(); ++it)
            count(it.key(), it.value().toInt());
        const CloudAuthResult signedIn =
            QCoro::waitFor(cloud.auth()->signInWithEmail(parser.value(email), parser.value(password)));
        if (!signedIn.ok())
            return 4;
        UserSession::setCheckIsUserLogin(true);
    } else if (!cloud.auth()->currentUser() || !UserSession::checkIsUserLogin()) {
        std::fprintf(stderr, "tasbih_device: launched again without its session\n");
        return 4;
    }
    QCoro::waitFor(SyncService::syncData());
    print("synced");
    if (!parser.isSet(listen)) {
        Prefs::instance().flush();
        return 0;
    }

    QObject::connect(&TasbihManager::shared().dataUpdated, &CounterNotifier::changed, &app, [] { print("list"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit")) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    const int code = app.exec();
    Prefs::instance().flush();
    return code;
}
