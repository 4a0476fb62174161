// One device of the convergence test, as a process of its own, driven line
// by line on its standard input:
//
//   sync_device --store FILE --data DIR --email E --password P
//               [--auth URL --firestore URL]   (the REST backend)
//
// On start it signs in to the account (a new device) or restores its
// session (launched again on its data folder) and syncs, then prints
// "ready". Every command is answered with one line, printed once the
// command's cloud writes have been acknowledged:
//   add TITLE          -> "ok ID" (a new counter)
//   tap ID N           -> "ok" after N taps on the counter page of ID, or
//                         "missing" when the device has no such counter
//   edit ID TITLE      -> "ok" / "missing", through the counter page's editor
//   delete ID          -> "ok" / "missing"
//   reset ID           -> "ok" / "missing", the counter page's reset, confirmed
//   back ID N          -> "ok" / "missing" after N beads taken back
//   fav KEY 0|1        -> "toggled" when the verse was toggled, "same" when it
//                         already showed that way
//   offline 1|0        -> "ok": from now on every cloud call fails as without
//                         a network (1), or goes through again (0)
//   logout             -> "ok STATE" (the profile page's logout steps)
//   login              -> "ok STATE" (signed in and synced)
//   sync               -> "ok STATE" (synced as the tasbih list does)
//   cloud              -> "ok STATE" of the account's cloud documents; each
//                         counter also tells "legacy", the progress its
//                         currentCount and round give
//
// --fresh starts a new install as a user who never saw the counter list: it
// makes its default pair signed out, then signs in.
//   quit
// A reply is "pending STATE..." instead of "ok" when a write was kept for
// later. STATE is a JSON object {"counters": [{"id", "title", "progress"}],
// "favorites": [keys], "pending": bool}. Counter pages, once opened, stay
// open (and so may show an old count when another device counts).
// Exit codes: 0 done, 2 bad arguments, 3 no cloud, 4 sign-in failed.
#include "fakes/fake_cloud.h"
#include "core/prefs.h"
#include "features/tools/tasbih/tasbih_count_state.h"
#include "features/tools/tasbih/tasbih_counter_state.h"
#include "platform/app_directories.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"
#include "services/quran_favorites_manager.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <qcoro/qcorotimer.h>
#include <memory>
#include <unistd.h>

namespace {
QJsonObject state(const QList<TasbihModel> &counters, const QStringList &favorites, bool pending,
                  const QHash<QString, qint64> &legacy = {})
{
    QJsonArray list;
    for (const TasbihModel &model : counters) {
        QJsonObject counter{{QStringLiteral("id"), model.id},
                            {QStringLiteral("title"), model.title},
                            {QStringLiteral("progress"), double(model.progress())}};
        if (legacy.contains(model.id))
            counter.insert(QStringLiteral("legacy"), double(legacy.value(model.id)));
        list.append(counter);
    }
    return QJsonObject{{QStringLiteral("counters"), list},
                       {QStringLiteral("favorites"), QJsonArray::fromStringList(favorites)},
                       {QStringLiteral("pending"), pending}};
}

QJsonObject localState()
{
    return state(TasbihManager::shared().tasbihs(), QuranFavoritesManager::shared().getAllFavorites(),
                 TasbihManager::shared().hasPendingWrites() || QuranFavoritesManager::shared().hasPendingWrites());
}

QString json(const QJsonObject &object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

void reply(const QString &line)
{
    Prefs::instance().flush(); // what was acknowledged survives a kill
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Device
{
public:
    QString email;
    QString password;
    FailingCloudDocuments *documents = nullptr; // what "offline" cuts
    TestCloud *embedded = nullptr;              // the embedded store, when not REST
    QString authUrl; // the REST accounts service, "" on the embedded store

    // Follows the verification link the accounts emulator keeps, as the
    // user would in the mail.
    QCoro::Task<bool> verifyAddress()
    {
        const QString sent = co_await Cloud::auth()->sendEmailVerification();
        if (sent == QLatin1String("operation-not-allowed"))
            co_return true; // the local REST fixture mails nothing
        if (!sent.isEmpty())
            co_return false;
        const QUrl base(authUrl);
        HttpRequest list;
        list.url = QUrl(base.scheme() + QStringLiteral("://") + base.authority()
                        + QStringLiteral("/emulator/v1/projects/demo-sumavel/oobCodes"));
        const HttpResponse codes = co_await HttpClient::instance().send(list);
        QString code;
        for (const QJsonValue &entry : QJsonDocument::fromJson(codes.body).object().value(QStringLiteral("oobCodes")).toArray()) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0
                && object.value(QStringLiteral("requestType")).toString() == QLatin1String("VERIFY_EMAIL"))
                code = object.value(QStringLiteral("oobCode")).toString();
        }
        if (code.isEmpty())
            co_return false;
        HttpRequest apply;
        apply.url = QUrl(authUrl + QStringLiteral("/accounts:update?key=fake-api-key"));
        apply.method = "POST";
        apply.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        apply.body = QJsonDocument(QJsonObject{{QStringLiteral("oobCode"), code}}).toJson(QJsonDocument::Compact);
        const HttpResponse applied = co_await HttpClient::instance().send(apply);
        if (!applied.ok())
            co_return false;
        // The new token says the address is verified.
        const QString reloaded = co_await Cloud::auth()->reload();
        co_return reloaded.isEmpty() && Cloud::auth()->currentUser() && Cloud::auth()->currentUser()->emailVerified;
    }

    QCoro::Task<bool> signIn()
    {
        CloudAuthResult signedIn = co_await Cloud::auth()->signInWithEmail(email, password);
        if (!signedIn.ok()) {
            // The first device of a run makes the account.
            signedIn = co_await Cloud::auth()->createUserWithEmail(email, password);
            if (!signedIn.ok())
                signedIn = co_await Cloud::auth()->signInWithEmail(email, password);
            if (!signedIn.ok())
                co_return false;
        }
        // Counters and favourites sync for verified addresses only.
        if (embedded && signedIn.user && !signedIn.user->emailVerified) {
            embedded->verifyAddress(signedIn.user->uid);
        } else if (!authUrl.isEmpty() && signedIn.user && !signedIn.user->emailVerified) {
            const bool verified = co_await verifyAddress();
            if (!verified)
                co_return false;
        }
        UserSession::setUserID(Cloud::currentUid());
        UserSession::setEmail(email);
        UserSession::setCheckIsUserLogin(true);
        co_await SyncService::syncData();
        SyncService::userLoggedIn().bump();
        co_return true;
    }

    QCoro::Task<QString> run(QString line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        TasbihManager &store = TasbihManager::shared();
        if (command == QLatin1String("add") && words.size() == 2) {
            const TasbihModel model = TasbihModel::create(words[1], 33, {});
            const bool ok = co_await store.addTasbih(model);
            QString answer = QString::fromLatin1("pending ");
            if (ok)
                answer = QString::fromLatin1("ok ");
            answer += model.id;
            co_return answer;
        }
        if (command == QLatin1String("tap") && words.size() == 3) {
            TasbihCountState *page = pageOf(words[1]);
            if (!page || !find(words[1]))
                co_return QString::fromLatin1("missing");
            for (int i = 0; i < words[2].toInt(); ++i)
                page->counter()->incrementCounter(false);
            co_return co_await written();
        }
        if ((command == QLatin1String("reset") && words.size() == 2)
            || (command == QLatin1String("back") && words.size() == 3)) {
            TasbihCountState *page = pageOf(words[1]);
            if (!page || !find(words[1]))
                co_return QString::fromLatin1("missing");
            if (command == QLatin1String("reset")) {
                page->counter()->setConfirm([]() -> QCoro::Task<int> { co_return 1; });
                co_await page->counter()->reset();
            } else {
                for (int i = 0; i < words[2].toInt(); ++i)
                    page->counter()->decrementCounter();
            }
            co_return co_await written();
        }
        if (command == QLatin1String("offline") && words.size() == 2) {
            const QString failing = words[1] == QLatin1String("1") ? QStringLiteral("unavailable") : QString();
            documents->failGets = failing;
            documents->failQueries = failing;
            documents->failWrites = failing;
            co_return QString::fromLatin1("ok");
        }
        if (command == QLatin1String("edit") && words.size() == 3) {
            TasbihCountState *page = pageOf(words[1]);
            if (!page)
                co_return QString::fromLatin1("missing");
            // Opening the page writes its date stamp, which may find the
            // counter deleted on another device.
            const TasbihModel *record = find(words[1]);
            if (!record)
                co_return QString::fromLatin1("missing");
            QVariantMap map = CloudValue::toFields(record->toDictionary());
            map.insert(QString::fromLatin1("title"), words[2]);
            page->editArgs().onSave(map);
            co_return co_await written();
        }
        if (command == QLatin1String("delete") && words.size() == 2) {
            const auto at = indexOf(words[1]);
            if (at < 0)
                co_return QString::fromLatin1("missing");
            m_pages.erase(words[1]);
            const bool ok = co_await store.deleteTasbih(int(at));
            QString answer = QString::fromLatin1("pending");
            if (ok)
                answer = QString::fromLatin1("ok");
            co_return answer;
        }
        if (command == QLatin1String("fav") && words.size() == 3) {
            const QStringList parts = words[1].split(QLatin1Char('-'));
            QuranFavoritesManager &favorites = QuranFavoritesManager::shared();
            const bool wanted = words[2] == QLatin1String("1");
            if (favorites.isFavorite(parts.value(0), parts.value(1).toInt()) == wanted)
                co_return QString::fromLatin1("same");
            const bool ok = co_await favorites.toggle(parts.value(0), parts.value(1).toInt());
            QString answer = QString::fromLatin1("pending");
            if (ok)
                answer = QString::fromLatin1("toggled");
            co_return answer;
        }
        if (command == QLatin1String("logout")) {
            m_pages.clear();
            co_await Cloud::auth()->signOut();
            UserSession::resetSession();
            SyncService::checkAndEnsureAuthentication();
            // Signed in anonymously again before the next command.
            for (int i = 0; i < 500 && !Cloud::auth()->currentUser(); ++i)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            co_return QString::fromLatin1("ok ") + json(localState());
        }
        if (command == QLatin1String("login")) {
            if (!co_await signIn())
                co_return QString::fromLatin1("fail sign-in");
            co_return co_await written(true);
        }
        if (command == QLatin1String("sync")) {
            co_await SyncService::syncData();
            co_return co_await written(true);
        }
        if (command == QLatin1String("cloud")) {
            const QString uid = Cloud::currentUid();
            CloudQuery counterQuery;
            counterQuery.collection = QLatin1String(TasbihManager::kCollection);
            counterQuery.equals.append(qMakePair(QString::fromLatin1("userID"), QVariant(uid)));
            CloudQuery verseQuery = counterQuery;
            verseQuery.collection = QLatin1String(QuranFavoritesManager::kCollection);
            const CloudQueryResult counters = co_await Cloud::documents()->query(counterQuery);
            const CloudQueryResult marked = co_await Cloud::documents()->query(verseQuery);
            if (!counters.ok() || !marked.ok())
                co_return QString::fromLatin1("fail ") + counters.error + marked.error;
            // The cloud copy read as a device that never counted would.
            QList<TasbihModel> list;
            QHash<QString, qint64> legacy;
            for (const CloudDocumentSnapshot &doc : counters.snapshot.documents) {
                auto model = TasbihModel::fromDictionary(doc.data);
                if (!model)
                    continue;
                model->id = doc.id;
                legacy.insert(doc.id, model->progress());
                qint64 beads = doc.data.value(QLatin1String(TasbihManager::kBaseField)).toLongLong();
                for (auto it = doc.data.cbegin(); it != doc.data.cend(); ++it) {
                    if (it.key().startsWith(QLatin1String(TasbihManager::kTallyPrefix)))
                        beads += it.value().toLongLong();
                }
                if (doc.data.contains(QLatin1String(TasbihManager::kBaseField))) {
                    model->round = 1;
                    model->currentCount = int(beads);
                    model->normalize();
                }
                list.append(*model);
            }
            QStringList keys;
            for (const CloudDocumentSnapshot &doc : marked.snapshot.documents)
                keys << doc.data.value(QString::fromLatin1("suraID")).toString() + QLatin1Char('-')
                            + QString::number(doc.data.value(QString::fromLatin1("verseNumber")).toLongLong());
            co_return QString::fromLatin1("ok ") + json(state(list, keys, false, legacy));
        }
        co_return QString::fromLatin1("fail unknown command");
    }

private:
    static const TasbihModel *find(const QString &id)
    {
        for (const TasbihModel &model : TasbihManager::shared().tasbihs())
            if (model.id == id)
                return &model;
        return nullptr;
    }
    static qsizetype indexOf(const QString &id)
    {
        const QList<TasbihModel> &list = TasbihManager::shared().tasbihs();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return i;
        return -1;
    }

    // The counter page of the counter, opened on first use and left open.
    TasbihCountState *pageOf(const QString &id)
    {
        auto found = m_pages.find(id);
        if (found != m_pages.end()) {
            if (find(id))
                return found->second.second.get();
            m_pages.erase(found);
        }
        const qsizetype at = indexOf(id);
        if (at < 0)
            return nullptr;
        auto counter = std::make_unique<TasbihCounterState>();
        auto page = std::make_unique<TasbihCountState>();
        page->setRouteArgs(int(at));
        page->setCounter(counter.get());
        page->start();
        TasbihCountState *opened = page.get();
        m_pages.emplace(id, Page{std::move(counter), std::move(page)});
        return opened;
    }

    // Waits until the stores have written what they hold.
    QCoro::Task<QString> written(bool withState = false)
    {
        bool ok = co_await TasbihManager::shared().writeNow();
        ok = co_await QuranFavoritesManager::shared().writeNow() && ok;
        QString line = QStringLiteral("pending");
        if (ok)
            line = QStringLiteral("ok");
        if (withState)
            line += QLatin1Char(' ') + json(localState());
        co_return line;
    }

    struct Page
    {
        std::unique_ptr<TasbihCounterState> first;
        std::unique_ptr<TasbihCountState> second;
    };
    std::map<QString, Page> m_pages;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption store(QStringLiteral("store"), {}, QStringLiteral("file"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("dir"));
    const QCommandLineOption email(QStringLiteral("email"), {}, QStringLiteral("address"));
    const QCommandLineOption password(QStringLiteral("password"), {}, QStringLiteral("text"));
    const QCommandLineOption authUrl(QStringLiteral("auth"), {}, QStringLiteral("url"));
    const QCommandLineOption firestoreUrl(QStringLiteral("firestore"), {}, QStringLiteral("url"));
    const QCommandLineOption fresh(QStringLiteral("fresh"));
    parser.addOptions({store, data, email, password, authUrl, firestoreUrl, fresh});
    if (!parser.parse(app.arguments()) || !parser.isSet(data) || !parser.isSet(email)) {
        std::fprintf(stderr, "sync_device: %s\n", qPrintable(parser.errorText()));
        return 2;
    }

    DesktopAppDirectories dirs;
    dirs.setRoot(parser.value(data));
    AppDirectories::setInstance(&dirs);
    Prefs::instance().init(dirs.supportDir() + QStringLiteral("/preferences.json"));
    std::unique_ptr<TestCloud> embedded;
    FailingCloudDocuments *restDocuments = nullptr;
    if (parser.isSet(firestoreUrl)) {
        // Lives for the process, as the app's own client does: a poll still
        // waiting for its answer when the device quits keeps its reply.
        static DesktopHttpClient *http = new DesktopHttpClient;
        HttpClient::setInstance(http);
        RestCloudConfig config;
        config.project = QStringLiteral("demo-sumavel");
        config.apiKey = QStringLiteral("fake-api-key");
        config.bucket = QStringLiteral("demo-sumavel.appspot.com");
        config.authUrl = QUrl(parser.value(authUrl));
        config.firestoreUrl = QUrl(parser.value(firestoreUrl));
        config.storageUrl = QUrl(parser.value(authUrl));
        config.pollIntervalMs = 200;
        auto *auth = new RestCloudAuth(config);
        restDocuments = new FailingCloudDocuments(new RestCloudDocuments(config, auth));
        restDocuments->forwardListen = true;
        Cloud::install(auth, restDocuments, new RestCloudFiles(config, auth));
    } else {
        embedded = std::make_unique<TestCloud>(parser.value(store));
        if (!embedded->ok())
            return 3;
    }

    Device device;
    device.email = parser.value(email);
    device.password = parser.value(password);
    if (parser.isSet(firestoreUrl))
        device.authUrl = parser.value(authUrl);
    device.documents = embedded ? embedded->documents() : restDocuments;
    device.embedded = embedded.get();
    const bool newInstall = !Cloud::auth()->currentUser() || !UserSession::checkIsUserLogin();
    if (parser.isSet(fresh) && newInstall) {
        QCoro::waitFor(TasbihManager::shared().startSync()); // the default pair, signed out
    } else {
        // The user has seen the counter list before: a device never fills
        // an emptied account with the default pair.
        Prefs::instance().setBool(QStringLiteral("isTasbihInitialized"), true);
    }
    TasbihManager::shared();
    QuranFavoritesManager::shared();
    if (!Cloud::auth()->currentUser() || !UserSession::checkIsUserLogin()) {
        if (!QCoro::waitFor(device.signIn()))
            return 4;
    } else {
        QCoro::waitFor(SyncService::syncData());
    }
    reply(QStringLiteral("ready"));

    QByteArray pending;
    bool busy = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::function<void()> next;
    next = [&] {
        if (busy)
            return;
        const qsizetype end = pending.indexOf('\n');
        if (end < 0)
            return;
        const QString line = QString::fromUtf8(pending.left(end)).trimmed();
        pending.remove(0, end + 1);
        if (line == QLatin1String("quit")) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        busy = true;
        [](Device *device, QString line, bool *busy, std::function<void()> *next) -> QCoro::Task<void> {
            const QString answer = co_await device->run(line);
            reply(answer);
            *busy = false;
            (*next)();
        }(&device, line, &busy, &next);
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending += QByteArray(buffer, int(n));
        next();
    });
    const int code = app.exec();
    Prefs::instance().flush();
    return code;
}
