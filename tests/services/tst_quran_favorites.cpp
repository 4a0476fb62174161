/*
 * Tests the favourite verses store against a temporary data directory and a fake cloud. A mark is
 * a "chapter-verse" key: toggling changes it locally first, and in an account session the change
 * is also written as one document per user and key. A sync merges both sides, taking cloud marks
 * in, uploading local ones and retrying writes that failed. The store and preferences are
 * process-wide objects, so each test starts and ends with a reload. Cloud calls are coroutines:
 * the tests block on them with waitFor, or poll with waitUntil when toggleFavorite started the
 * write without handing back a result.
 */
#include "fakes/test_main.h"
#include "core/prefs.h"
#include "fakes/fake_cloud.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "services/quran_favorites_manager.h"
#include "services/user_session.h"

#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {
Prefs &prefs() { return Prefs::instance(); }
QuranFavoritesManager &store() { return QuranFavoritesManager::shared(); }

// Builds the path the store writes a mark to: user "U" and key "2-255" give
// "quran_favorites/U_2-255". The user id in the name lets two accounts mark the same verse without
// sharing a document.
QString docPath(const QString &uid, const QString &key)
{
    return QStringLiteral("quran_favorites/") + QuranFavoritesManager::documentId(uid, key);
}
} // namespace

class TestQuranFavorites : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The directory has to be in place before the reload, which reads the marks from the
        // preferences. The store outlives each test, so without the reload it would still hold the
        // marks of the one before.
        m_dir = std::make_unique<TestDataDir>();
        store().reload();
    }
    void cleanup()
    {
        // Undoes the setup in reverse: the cloud goes first, then the store reloads while the data
        // directory still exists, and the directory goes last.
        m_cloud.reset();
        store().reload();
        m_dir.reset();
    }

    void legacyFavouritesAreImported();
    void marksWorkWithoutAnAccount();
    void marksAreMirroredInAnAccount();
    void favouriteDocumentFields();
    void syncReadsIntegralVerseNumbersOnly();
    void syncUploadsWhatTheCloudLacks();
    void accountsKeepTheirOwnMarks();
    void aFailedUnmarkIsRetriedAndNotBroughtBack();
    void aFailedSyncQueryIsLogged();

private:
    // Opens an account session and returns its user id. The cloud is created once per test and
    // then reused, so a second account sees the same documents as the first. An address used
    // before leads back to its account, which accountsKeepTheirOwnMarks relies on.
    QString signIn(const QString &email)
    {
        if (!m_cloud)
            m_cloud = std::make_unique<TestCloud>();
        // A backend user alone is no account session, as marksWorkWithoutAnAccount shows, so the
        // login flag has to be set as well.
        UserSession::setCheckIsUserLogin(true);
        return m_cloud->signUp(email);
    }

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<TestCloud> m_cloud;
};

void TestQuranFavorites::legacyFavouritesAreImported()
{
    prefs().setStringList(QStringLiteral("QuranChaptersWithFavorites"), {QStringLiteral("2")});
    // The old format has one list per chapter. A bare "255" takes its chapter from the list's name
    // and becomes "2-255", while "3_7" carries its own chapter and becomes "3-7", even though it
    // sits in the list of chapter 2.
    prefs().setStringList(QStringLiteral("QuranFavorites_2"), {QStringLiteral("255"), QStringLiteral("3_7")});
    store().reload();
    QCOMPARE(store().getAllFavorites(), (QStringList{QStringLiteral("2-255"), QStringLiteral("3-7")}));
    // The old keys must be gone after the import; otherwise a later reload would find them again
    // and could bring back marks removed since.
    QVERIFY(!prefs().contains(QStringLiteral("QuranChaptersWithFavorites")));
    QVERIFY(!prefs().contains(QStringLiteral("QuranFavorites_2")));
    QCOMPARE(prefs().getStringList(QStringLiteral("QuranFavorites_Local_Keys")),
             std::optional<QStringList>({QStringLiteral("2-255"), QStringLiteral("3-7")}));
    QVERIFY(store().isFavorite(QStringLiteral("3"), 7));
}

void TestQuranFavorites::marksWorkWithoutAnAccount()
{
    m_cloud = std::make_unique<TestCloud>();
    m_cloud->signInAnonymously(); // a backend user, but no account session
    store().toggleFavorite(QStringLiteral("1"), 5);
    store().toggleFavorite(QStringLiteral("2"), 255);
    // The second toggle of 1-5 takes the mark away again, so only 2-255 is left of three toggles.
    store().toggleFavorite(QStringLiteral("1"), 5);
    QCOMPARE(store().getAllFavorites(), QStringList{QStringLiteral("2-255")});
    QCOMPARE(m_cloud->documents()->commits, 0);
    // The counter is compared with its earlier value because the store is shared between tests and
    // may have completed syncs before this one.
    const int before = store().syncCompleted.value();
    QCoro::waitFor(store().sync());
    QCOMPARE(store().syncCompleted.value(), before);
}

void TestQuranFavorites::marksAreMirroredInAnAccount()
{
    const QString uid = signIn(QStringLiteral("reader@example.com"));
    store().toggleFavorite(QStringLiteral("2"), 255);
    // toggleFavorite does not report when its write has landed, so the document is polled for.
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("2-255")))).document.exists; }));
    store().toggleFavorite(QStringLiteral("2"), 255);
    QVERIFY(!store().isFavorite(QStringLiteral("2"), 255));
    QVERIFY(waitUntil([&] { return !QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("2-255")))).document.exists; }));
}

void TestQuranFavorites::favouriteDocumentFields()
{
    const OrderedJsonObject doc = QuranFavoritesManager::favoriteDoc(QStringLiteral("2"), QStringLiteral("U"), 255);
    QStringList keys;
    for (const auto &entry : doc.entries())
        keys.append(entry.first);
    // Comparing lists checks the order of the fields as well as their names.
    QCOMPARE(keys, (QStringList{"id", "userID", "suraID", "verseNumber", "createdAt"}));
    QCOMPARE(doc.value(QStringLiteral("id")).toString(), QStringLiteral("2-255"));
    // The stored type is checked, not only the value, because QVariant compares numbers across
    // types and would accept 255.0 as equal to 255.
    QCOMPARE(doc.value(QStringLiteral("verseNumber")).metaType().id(), QMetaType::Int);
    QCOMPARE(doc.value(QStringLiteral("createdAt")).metaType().id(), QMetaType::Double);
    QCOMPARE(QuranFavoritesManager::documentId(QStringLiteral("U"), QStringLiteral("2-255")), QStringLiteral("U_2-255"));
}

void TestQuranFavorites::syncReadsIntegralVerseNumbersOnly()
{
    const QString uid = signIn(QStringLiteral("sync@example.com"));
    // Writes a document straight to the cloud, past the store, so that the verse number can have
    // any type. It returns the error text, empty on success.
    const auto put = [&](const QString &id, const QVariant &verse) {
        return QCoro::waitFor(m_cloud->documents()->set(
            QStringLiteral("quran_favorites/") + id,
            {{QStringLiteral("id"), id}, {QStringLiteral("userID"), uid}, {QStringLiteral("suraID"), QStringLiteral("2")},
             {QStringLiteral("verseNumber"), verse}, {QStringLiteral("createdAt"), 1.0}}));
    };
    QCOMPARE(put(uid + QStringLiteral("_a"), 255.0), QString());
    QCOMPARE(put(uid + QStringLiteral("_b"), 255.5), QString());
    QCOMPARE(put(uid + QStringLiteral("_c"), QStringLiteral("256")), QString());
    // Of the four, 255.0 and the 64-bit 257 are whole numbers and are read. 255.5 has a fraction
    // and "256" is text, so both are skipped, leaving 2-255 and 2-257.
    QCOMPARE(put(uid + QStringLiteral("_d"), QVariant::fromValue<qint64>(257)), QString());
    const int before = store().syncCompleted.value();
    QCoro::waitFor(store().sync());
    QCOMPARE(store().getAllFavorites(), (QStringList{QStringLiteral("2-255"), QStringLiteral("2-257")}));
    QCOMPARE(store().syncCompleted.value(), before + 1);
}

void TestQuranFavorites::syncUploadsWhatTheCloudLacks()
{
    // Only "1-1" splits into a chapter and a numeric verse. The other two cannot fill a document,
    // so they are not uploaded, but they stay in the local list: one document in the cloud, three
    // marks here.
    prefs().setStringList(QStringLiteral("QuranFavorites_Local_Keys"),
                          {QStringLiteral("1-1"), QStringLiteral("odd"), QStringLiteral("3-x")});
    store().reload();
    const QString uid = signIn(QStringLiteral("upload@example.com"));
    QCoro::waitFor(store().sync());
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("1-1")))).document.exists; }));
    const CloudQueryResult all = QCoro::waitFor(m_cloud->documents()->query(
        CloudQuery{QStringLiteral("quran_favorites"), {{QStringLiteral("userID"), uid}}}));
    QCOMPARE(all.snapshot.documents.size(), 1);
    QCOMPARE(all.snapshot.documents.first().data.value(QStringLiteral("id")).toString(), QStringLiteral("1-1"));
    QCOMPARE(store().getAllFavorites().size(), 3);
}

void TestQuranFavorites::accountsKeepTheirOwnMarks()
{
    const QString first = signIn(QStringLiteral("first@example.com"));
    store().toggleFavorite(QStringLiteral("2"), 255);
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(docPath(first, QStringLiteral("2-255")))).document.exists; }));
    QCoro::waitFor(m_cloud->auth()->signOut());
    // Signed out, the first account's marks are kept away under it.
    QVERIFY(store().getAllFavorites().isEmpty());

    // The next account signing in on this device gets none of them.
    const QString second = signIn(QStringLiteral("second@example.com"));
    QCoro::waitFor(store().sync());
    QVERIFY(!store().isFavorite(QStringLiteral("2"), 255));
    const auto documentsOf = [&](const QString &uid) {
        return QCoro::waitFor(m_cloud->documents()->query(
                                  CloudQuery{QStringLiteral("quran_favorites"), {{QStringLiteral("userID"), uid}}}))
            .snapshot.documents.size();
    };
    QCOMPARE(documentsOf(second), 0);
    // toggle() gives true once the cloud has taken the write, so the documents can be counted
    // right away without polling.
    QVERIFY(QCoro::waitFor(store().toggle(QStringLiteral("1"), 1)));
    QCOMPARE(documentsOf(second), 1);
    QCoro::waitFor(m_cloud->auth()->signOut());

    // The first account's mark is untouched and comes back with its sync;
    // the second's stays with the second.
    signIn(QStringLiteral("first@example.com"));
    QCoro::waitFor(store().sync());
    QCOMPARE(store().getAllFavorites(), QStringList{QStringLiteral("2-255")});
    QCOMPARE(documentsOf(first), 1);
}

void TestQuranFavorites::aFailedUnmarkIsRetriedAndNotBroughtBack()
{
    const QString uid = signIn(QStringLiteral("retry@example.com"));
    store().toggleFavorite(QStringLiteral("2"), 255);
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("2-255")))).document.exists; }));
    m_cloud->documents()->failDeletes = QStringLiteral("unavailable");
    LogCapture log;
    // The result is false because the delete was refused, yet the verse is already unmarked
    // locally and the delete stays pending.
    QVERIFY(!QCoro::waitFor(store().toggle(QStringLiteral("2"), 255)));
    QVERIFY(store().hasPendingWrites());

    // Still failing: the sync keeps it unmarked and pending.
    QCoro::waitFor(store().sync());
    QVERIFY(!store().isFavorite(QStringLiteral("2"), 255));
    QVERIFY(store().hasPendingWrites());
    // The document is still there, so a sync that merely took in cloud marks would bring the verse
    // back; the pending delete has to win over it.
    QVERIFY(QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("2-255")))).document.exists);

    m_cloud->documents()->failDeletes.clear();
    QCoro::waitFor(store().sync());
    QVERIFY(!store().isFavorite(QStringLiteral("2"), 255));
    QVERIFY(!store().hasPendingWrites());
    QVERIFY(!QCoro::waitFor(m_cloud->documents()->get(docPath(uid, QStringLiteral("2-255")))).document.exists);
}

void TestQuranFavorites::aFailedSyncQueryIsLogged()
{
    signIn(QStringLiteral("fail@example.com"));
    m_cloud->documents()->failQueries = QStringLiteral("unavailable");
    const int before = store().syncCompleted.value();
    LogCapture log;
    QCoro::waitFor(store().sync());
    // A failed query is logged with the backend's error text and does not count as a completed
    // sync.
    QVERIFY(log.lines().contains(QStringLiteral("QuranFavoritesManager: Sync Error: unavailable")));
    QCOMPARE(store().syncCompleted.value(), before);
}

SUMAVEL_TEST_GUILESS_MAIN(TestQuranFavorites)
#include "tst_quran_favorites.moc"
