#include "fakes/test_main.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud_backend.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// The embedded cloud file holds password hashes and session tokens: it and
// its journal are readable by the user only, also when an earlier version
// created it open to all.
class TestCloudFileAccess : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        CloudBackend::instance().close();
        CloudBackend::setStorePath(QString());
    }
    void cloudFileIsTheUsersOnly_data();
    void cloudFileIsTheUsersOnly();
    void namedStoreKeepsItsMode();
};

void TestCloudFileAccess::cloudFileIsTheUsersOnly_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("file open to all") << true;
}

void TestCloudFileAccess::cloudFileIsTheUsersOnly()
{
    QFETCH(bool, existing);
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QString error;
    if (existing) {
        QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
        CloudBackend::instance().close();
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());

    // A journal made while a write is under way takes the same permissions.
    QSqlDatabase db = CloudBackend::instance().database();
    QVERIFY(db.transaction());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE probe (x)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO probe VALUES (1)")));
    const QString journal = path + QStringLiteral("-journal");
    if (QFile::exists(journal))
        QCOMPARE(QFile::permissions(journal) & others, QFileDevice::Permissions());
    QVERIFY(db.rollback());
}

// A store the user named (--cloud-store) that is there already is the
// user's file: it is used as it is and its mode is not changed.
void TestCloudFileAccess::namedStoreKeepsItsMode()
{
    TestDataDir dir;
    const QString path = dir.root() + QStringLiteral("/shared.sqlite");
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    CloudBackend::instance().close();
    const QFileDevice::Permissions open = QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, open));
    CloudBackend::setStorePath(path);
    QVERIFY2(CloudBackend::instance().open(CloudBackend::defaultPath(), &error), qPrintable(error));
    QCOMPARE(QFile::permissions(path), open);
}

SUMAVEL_TEST_GUILESS_MAIN(TestCloudFileAccess)
#include "tst_cloud_file_access.moc"
