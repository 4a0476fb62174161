// Every way into the app, as real host processes: a launch from each kind
// of notification tap (a prayer reminder, the verse of the day, an alarm,
// the last reminder), from each quick action and from the app's link, for a
// fresh user (the first launch ran, the intro was never finished) and a
// returning one, with and without a position; and each of these handed to
// a host already running. Each host waits 10 s, then taps through the page
// in front as a finger would (the host's tap walk, host/tap_walk.h). A run
// fails on a crash, a QML warning, a page that cannot be left, or, for a
// returning user, a page other than the one the way opens or without its
// real content (the Prayer Times page's place named).
//
// The runs are split over ctest entries by SUMAVEL_WAYS_SHARD ("index/count");
// within an entry the hosts run side by side, each on a data folder of its own.
#include "fakes/test_main.h"
#include "fakes/test_support.h"
#include "base/watch_socket.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWalkAfterMs = 10000;
// Hosts of one entry that run at once: most of a run is its 10 s wait.
constexpr int kSideBySide = 6;
const QString kLahore = u"31.5204,74.3587"_s;

struct Way
{
    const char *name;
    const char *flag;  // the host's flag
    const char *value; // its value; for a notification, which pending one
    const char *page;  // the page in front for a returning user
};

// Notifications are picked from the pending ones of the data folder:
// "prayer" (a prayer reminder), "verse" (a verse of the day), "last" (the
// reminder to open the app) and "alarm" (an alarm this test adds).
const Way kWays[] = {
    {"prayer tap", "--tap-notification", "prayer", "prayerTimingsScreen"},
    {"verse tap", "--tap-notification", "verse", "quranDetailScreen"},
    {"alarm tap", "--tap-notification", "alarm", "homeShell"},
    {"last reminder tap", "--tap-notification", "last", "homeShell"},
    {"prayer times action", "--shortcut", "Prayer_Timings_3DTouch", "prayerTimingsScreen"},
    {"ramadan times action", "--shortcut", "Ramadan_Timings_3DTouch", "ramadanTimingsScreen"},
    {"qibla action", "--shortcut", "Qibla_Compass_3DTouch", "qiblaScreen"},
    {"duas action", "--shortcut", "Daily_Duas_3DTouch", "duaScreen"},
    {"app link", "", "openvelquormini://open", "homeShell"},
};

struct Run
{
    QString name;
    QString user; // "fresh" or "returning"
    bool position = false;
    const Way *way = nullptr;
    bool handedOver = false;
    // While it runs.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> host;
    std::unique_ptr<QProcess> later;
    bool laterStarted = false;
    QString failure;
};

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (it.fileName() != u"host.lock"_s && !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

QJsonArray readArray(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

bool writeJson(const QString &path, const QJsonDocument &doc)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(doc.toJson()) > 0;
}

// The identifier of the first pending notification of a kind.
QString pendingOf(const QString &dataDir, const QString &kind)
{
    for (const QJsonValue &value : readArray(dataDir + u"/Library/pending_notifications.json"_s)) {
        const QString id = QJsonDocument::fromJson(value.toObject().value(u"payload"_s).toString().toUtf8())
                               .object()
                               .value(u"identifier"_s)
                               .toString();
        const bool match = (kind == u"prayer"_s && id.startsWith(u"PRAYERTIMES_"_s))
                           || (kind == u"verse"_s && id.endsWith(u"_Quran"_s) && id.front().isDigit())
                           || (kind == u"last"_s && id == u"LastNotificationReminderQuran"_s)
                           || (kind == u"alarm"_s && id.startsWith(u"New ALARM_"_s));
        if (match)
            return id;
    }
    return {};
}

// An alarm the user set earlier: its record in the alarm list and its
// pending notification next Wednesday, as the alarm editor leaves them.
bool addAlarm(const QString &dataDir)
{
    const QString identifier = u"New ALARM_Wake_1765000000"_s;
    QJsonObject record{{u"Alarm_createTimestamp"_s, u"1765000000"_s},
                       {u"Alarm_Identifier"_s, identifier},
                       {u"Alarm_lastUpdateTimestamp"_s, u"1765000000"_s},
                       {u"Alarm_title"_s, u"Wake"_s},
                       {u"Alarm_isRepeat"_s, true},
                       {u"Alarm_weekdays"_s, QJsonArray{u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s}},
                       {u"Alarm_Sound"_s, u"Alarm1"_s},
                       {u"Alarm_Status"_s, true}};
    const QString pendingPath = dataDir + u"/Library/pending_notifications.json"_s;
    QJsonArray pending = readArray(pendingPath);
    if (pending.isEmpty())
        return false;
    QJsonObject request = pending.first().toObject();
    const QString id = identifier + u"_4"_s;
    request.insert(u"id"_s, 12345);
    request.insert(u"title"_s, u"Wake"_s);
    request.insert(u"body"_s, u"Alarm"_s);
    request.insert(u"category"_s, identifier);
    request.insert(u"sound"_s, u"Alarm1.mp3"_s);
    request.insert(u"weekly"_s, true);
    request.insert(u"fireTime"_s, QDateTime::currentDateTimeUtc().addDays(3).toString(Qt::ISODate));
    request.insert(u"payload"_s,
                   QString::fromUtf8(QJsonDocument(QJsonObject{{u"identifier"_s, id},
                                                               {u"category"_s, identifier},
                                                               {u"userInfo"_s, record}})
                                         .toJson(QJsonDocument::Compact)));
    pending.append(request);
    return writeJson(pendingPath, QJsonDocument(pending));
}

// A returning user finished the intro.
bool finishIntro(const QString &dataDir)
{
    const QString path = dataDir + u"/Library/preferences.json"_s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject prefs = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject values = prefs.value(u"values"_s).toObject();
    if (values.isEmpty())
        return false;
    values.insert(u"IntroScreenShow"_s, QJsonObject{{u"bool"_s, true}});
    prefs.insert(u"values"_s, values);
    return writeJson(path, QJsonDocument(prefs));
}

QString socketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath(u"sumavel-host-"_s + QString::fromLatin1(hash.toHex().left(12)));
}

bool answers(const QString &dataDir)
{
    QLocalSocket probe;
    probe.connectToServer(socketName(dataDir));
    return probe.waitForConnected(200);
}

// What the host prints that no run may: QML's warnings and errors.
QStringList qmlWarnings(const QString &errors)
{
    static const QRegularExpression qml(uR"(\.qml:\d+|\bQML\b|ReferenceError|TypeError|Binding loop)"_s);
    QStringList found;
    for (const QString &line : errors.split(u'\n'))
        if (qml.match(line).hasMatch())
            found << line;
    return found;
}

QProcessEnvironment hostEnvironment(const QString &textsPath)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SUMAVEL_TAP_WALK_AFTER_MS"_s, QString::number(kWalkAfterMs));
    env.insert(u"SUMAVEL_TAP_WALK_TEXTS"_s, textsPath);
    // A link or a mail a tap opens goes nowhere.
    env.insert(u"BROWSER"_s, u"true"_s);
    return env;
}
} // namespace

class TestWaysIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWayInWorks();

private:
    QString seedOf(const Run &run) const { return m_seeds.path() + u'/' + run.user + (run.position ? u"-at"_s : u"-nowhere"_s); }
    QStringList wayArgs(const Run &run) const;
    void start(Run &run);
    void check(Run &run);

    QTemporaryDir m_seeds;
};

// The data folders the runs start from: a first launch (which schedules the
// reminders) with and without a position; a returning user's finished the
// intro; each has an alarm.
void TestWaysIn::initTestCase()
{
    QVERIFY(m_seeds.isValid());
    std::vector<std::unique_ptr<QProcess>> firsts;
    for (const bool position : {true, false}) {
        const QString dir = m_seeds.filePath(position ? u"first-at"_s : u"first-nowhere"_s);
        QStringList args{u"--data-dir"_s, dir, u"--screenshot"_s, dir + u".png"_s, u"--after"_s, u"3000"_s};
        if (position)
            args << u"--position"_s << kLahore;
        auto &host = firsts.emplace_back(std::make_unique<QProcess>());
        host->start(QStringLiteral(HOST_BINARY), args);
    }
    for (auto &host : firsts) {
        QVERIFY(host->waitForFinished(180000));
        QVERIFY2(host->exitCode() == 0, host->readAllStandardError().constData());
    }
    for (const QString &user : {u"fresh"_s, u"returning"_s}) {
        for (const bool position : {true, false}) {
            const QString first = m_seeds.filePath(position ? u"first-at"_s : u"first-nowhere"_s);
            const QString seed = m_seeds.filePath(user + (position ? u"-at"_s : u"-nowhere"_s));
            QVERIFY(copyTree(first, seed));
            QVERIFY2(addAlarm(seed), "no pending notifications after the first launch");
            if (user == u"returning"_s)
                QVERIFY(finishIntro(seed));
            for (const char *kind : {"prayer", "verse", "last", "alarm"})
                QVERIFY2(!pendingOf(seed, QString::fromLatin1(kind)).isEmpty(), kind);
        }
    }
}

QStringList TestWaysIn::wayArgs(const Run &run) const
{
    const QString flag = QString::fromLatin1(run.way->flag);
    QString value = QString::fromLatin1(run.way->value);
    if (flag == u"--tap-notification"_s)
        value = pendingOf(run.dir->filePath(u"data"_s), value);
    if (flag.isEmpty())
        return {value};
    return {flag, value};
}

void TestWaysIn::start(Run &run)
{
    run.dir = std::make_unique<QTemporaryDir>();
    const QString data = run.dir->filePath(u"data"_s);
    if (!copyTree(seedOf(run), data)) {
        run.failure = u"the data folder could not be copied"_s;
        return;
    }
    QStringList args{u"--data-dir"_s, data};
    if (run.position)
        args << u"--position"_s << kLahore;
    run.host = std::make_unique<QProcess>();
    run.host->setProcessEnvironment(hostEnvironment(run.dir->filePath(u"texts.txt"_s)));
    run.host->start(QStringLiteral(HOST_BINARY), run.handedOver ? args : args + wayArgs(run));
}

void TestWaysIn::check(Run &run)
{
    auto fail = [&run](const QString &why) {
        if (run.failure.isEmpty())
            run.failure = why;
    };
    const QString out = QString::fromUtf8(run.host->readAllStandardOutput());
    const QString errors = QString::fromUtf8(run.host->readAllStandardError());
    if (run.host->exitStatus() != QProcess::NormalExit)
        fail(u"the host crashed"_s);
    else if (run.host->exitCode() != 0)
        fail(u"the host ended with %1: %2"_s.arg(run.host->exitCode())
                 .arg(out.split(u'\n', Qt::SkipEmptyParts).mid(std::max<qsizetype>(0, out.count(u'\n') - 4)).join(u" | "_s)));
    if (const QStringList warnings = qmlWarnings(errors); !warnings.isEmpty())
        fail(u"QML warnings: "_s + warnings.join(u" | "_s));
    if (run.later) {
        const QString said = QString::fromUtf8(run.later->readAllStandardOutput());
        if (run.later->exitCode() != 0 || !said.contains(u"handed over to the host already running"_s))
            fail(u"the later launch was not handed over: "_s + said + QString::fromUtf8(run.later->readAllStandardError()));
    }
    static const QRegularExpression walked(u"host: tap walk tapped (\\d+) controls on (\\S+)"_s);
    static const QRegularExpression began(u"host: tap walk on (\\S+) starts"_s);
    const auto done = walked.match(out);
    const auto front = began.match(out);
    if (!done.hasMatch() || !front.hasMatch()) {
        fail(u"the tap walk did not finish: "_s + out.right(600) + errors.right(600));
    } else if (run.user == u"returning"_s) {
        if (front.captured(1) != QString::fromLatin1(run.way->page))
            fail(u"in front: %1, not %2"_s.arg(front.captured(1), QString::fromLatin1(run.way->page)));
        if (done.captured(1).toInt() == 0)
            fail(u"no control tapped"_s);
        QFile file(run.dir->filePath(u"texts.txt"_s));
        const QStringList texts =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
        // The Prayer Times page names its place: the position's, else the Kaaba's.
        if (front.captured(1) == u"prayerTimingsScreen"_s
            && !texts.contains(run.position ? u"Lahore,Pakistan"_s : u"Makkah"_s))
            fail(u"the place is not named: "_s + texts.mid(0, 6).join(u" | "_s));
    }
    if (!run.failure.isEmpty())
        run.failure = run.name + u": "_s + run.failure;
}

void TestWaysIn::everyWayInWorks()
{
    QList<std::shared_ptr<Run>> runs;
    for (const bool handedOver : {false, true})
        for (const QString &user : {u"returning"_s, u"fresh"_s})
            for (const bool position : {true, false})
                for (const Way &way : kWays) {
                    auto run = std::make_shared<Run>();
                    run->user = user;
                    run->position = position;
                    run->way = &way;
                    run->handedOver = handedOver;
                    run->name = u"%1 user, %2, %3%4"_s.arg(user, position ? u"a position"_s : u"no position"_s,
                                                          QString::fromLatin1(way.name),
                                                          handedOver ? u" handed over"_s : QString());
                    runs << run;
                }
    // This entry's share.
    const QStringList shard = qEnvironmentVariable("SUMAVEL_WAYS_SHARD", u"0/1"_s).split(u'/');
    const int index = shard.value(0).toInt(), count = std::max(1, shard.value(1).toInt());
    QList<std::shared_ptr<Run>> mine;
    for (int i = 0; i < runs.size(); ++i)
        if (i % count == index)
            mine << runs[i];

    QStringList failures;
    int next = 0;
    QList<std::shared_ptr<Run>> running;
    const bool allDone = waitUntil(
        [&] {
            while (running.size() < kSideBySide && next < mine.size()) {
                const auto &run = mine[next++];
                start(*run);
                if (run->failure.isEmpty())
                    running << run;
                else
                    failures << run->name + u": "_s + run->failure;
            }
            for (auto it = running.begin(); it != running.end();) {
                Run &run = **it;
                // A hand-over goes to the host once it answers on its folder.
                if (run.handedOver && !run.laterStarted && run.host->state() == QProcess::Running
                    && answers(run.dir->filePath(u"data"_s))) {
                    run.laterStarted = true;
                    run.later = std::make_unique<QProcess>();
                    run.later->setProcessEnvironment(hostEnvironment(run.dir->filePath(u"later-texts.txt"_s)));
                    run.later->start(QStringLiteral(HOST_BINARY),
                                     QStringList{u"--data-dir"_s, run.dir->filePath(u"data"_s)} + wayArgs(run));
                }
                const bool hostDone = run.host->state() == QProcess::NotRunning;
                const bool laterDone = !run.later || run.later->state() == QProcess::NotRunning;
                if (hostDone && laterDone) {
                    check(run);
                    if (!run.failure.isEmpty())
                        failures << run.failure;
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }
            return next >= mine.size() && running.isEmpty();
        },
        // Each host runs for its 10 s wait and its walk; a loaded two-core
        // machine may take many times as long.
        int(mine.size()) * 120000);
    for (const auto &run : std::as_const(running)) {
        failures << run->name + u": did not end"_s;
        run->host->kill();
        if (run->later)
            run->later->kill();
        run->host->waitForFinished(10000);
    }
    qInfo().noquote() << u"ways in: %1 runs of %2, %3 failed"_s.arg(mine.size()).arg(runs.size()).arg(failures.size());
    QVERIFY2(allDone && failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

SUMAVEL_TEST_GUILESS_MAIN(TestWaysIn)
#include "tst_ways_in.moc"
