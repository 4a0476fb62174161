#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"
#include "platform/cloud/cloud_backend.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {

// Reads a file through a connection of its own, as another instance would.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherConnection()
    {
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    QStringList tables() const
    {
        QStringList names = db().tables();
        names.sort();
        return names;
    }
    int userVersion() const
    {
        QSqlQuery query(db());
        return query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : -1;
    }

private:
    static QString name() { return QStringLiteral("test_other"); }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCloudBackend : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CloudBackend::instance().close(); }

    void initCreatesTheFileAndMarksReady();
    void reopeningKeepsStoredDocuments();
    void initFailureLeavesBackendNotReady_data();
    void initFailureLeavesBackendNotReady();
};

void TestCloudBackend::initCreatesTheFileAndMarksReady()
{
    TestDataDir dir;
    QVERIFY(!RemoteConfigService::isBackendReady());
    LogCapture log;
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QVERIFY(RemoteConfigService::isBackendReady());
    QVERIFY(log.lines().isEmpty());

    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QCOMPARE(CloudBackend::instance().path(), path);
    QVERIFY(CloudBackend::instance().database().isOpen());
    QVERIFY(QFile::exists(path));

    OtherConnection other(path);
    QCOMPARE(other.tables(), QStringList({QStringLiteral("documents"), QStringLiteral("files"), QStringLiteral("users")}));
    QCOMPARE(other.userVersion(), CloudBackend::kSchemaVersion);
    // Accounts keep a salt and a hash, never a password.
    const QSqlRecord users = other.db().record(QStringLiteral("users"));
    QVERIFY(users.contains(QStringLiteral("password_salt")));
    QVERIFY(users.contains(QStringLiteral("password_hash")));
    QVERIFY(!users.contains(QStringLiteral("password")));
    const QSqlRecord documents = other.db().record(QStringLiteral("documents"));
    for (const char *column : {"collection", "id", "data"})
        QVERIFY(documents.contains(QString::fromLatin1(column)));

    // Initialised once per process: a second call keeps the open backend.
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QCOMPARE(CloudBackend::instance().path(), path);
}

void TestCloudBackend::reopeningKeepsStoredDocuments()
{
    TestDataDir dir;
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    {
        QSqlQuery insert(CloudBackend::instance().database());
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO documents (collection, id, data, updated_at) VALUES (?, ?, ?, ?)")));
        insert.addBindValue(QStringLiteral("tasbih_data"));
        insert.addBindValue(QStringLiteral("t1'); DROP TABLE documents; --"));
        insert.addBindValue(QStringLiteral(R"({"title":"SubhanAllah","count":33})"));
        insert.addBindValue(1);
        QVERIFY(insert.exec());
    }
    CloudBackend::instance().close();
    QVERIFY(!RemoteConfigService::isBackendReady());
    QVERIFY(!CloudBackend::instance().database().isValid());

    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QSqlQuery query(CloudBackend::instance().database());
    QVERIFY(query.exec(QStringLiteral("SELECT collection, id, data FROM documents")));
    QVERIFY(query.next());
    QCOMPARE(query.value(1).toString(), QStringLiteral("t1'); DROP TABLE documents; --"));
    QCOMPARE(query.value(2).toString(), QStringLiteral(R"({"title":"SubhanAllah","count":33})"));
    QVERIFY(!query.next());
}

void TestCloudBackend::initFailureLeavesBackendNotReady_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder cannot be created") << "unwritable";
    QTest::newRow("file is not a database") << "garbage";
    QTest::newRow("file from a newer version") << "newer";
}

void TestCloudBackend::initFailureLeavesBackendNotReady()
{
    QFETCH(QString, situation);
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QByteArray before;
    std::unique_ptr<UnwritableDirs> unwritable;
    if (situation == QLatin1String("unwritable")) {
        unwritable = std::make_unique<UnwritableDirs>(dir.root() + QStringLiteral("/blocker"));
    } else if (situation == QLatin1String("garbage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else {
        OtherConnection other(path);
        QSqlQuery query(other.db());
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    if (QFile::exists(path))
        before = readFile(path);

    LogCapture log;
    QVERIFY(!QCoro::waitFor(RemoteConfigService::initFirebase()));
    QVERIFY(!RemoteConfigService::isBackendReady());
    QVERIFY(!CloudBackend::instance().database().isValid());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(QStringLiteral("Firebase init failed: ")), qPrintable(log.lines().first()));
    QVERIFY(log.lines().first().size() > QStringLiteral("Firebase init failed: ").size());
    // What was there stays as it was.
    if (!before.isNull())
        QCOMPARE(readFile(path), before);

    // Start-up goes on: remote configuration falls back to board mode.
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(Prefs::instance().getString(QStringLiteral("HomeScreenType")), std::optional<QString>(QStringLiteral("1")));

    // The failed attempt leaves nothing behind that blocks a later good one.
    unwritable.reset();
    QString error;
    QVERIFY2(CloudBackend::instance().open(dir.root() + QStringLiteral("/other.sqlite"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestCloudBackend)
#include "tst_cloud_backend.moc"
