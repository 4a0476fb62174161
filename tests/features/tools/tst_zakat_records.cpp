// The zakat records against a real user database: the migration of an
// older table (from an earlier version's content copy), insert, update and delete, the records list, and the form's
// save; then both pages in a window.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "core/app_database.h"
#include "core/screen_result.h"
#include "features/tools/zakat/add_zakat_state.h"
#include "features/tools/zakat/zakat_calculator_state.h"
#include "features/tools/zakat/zakat_db.h"
#include "platform/app_directories.h"

#include <QQuickView>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// The table as first shipped: the id and 21 text columns.
const char *const kShippedColumns =
    "zakat_id INTEGER PRIMARY KEY AUTOINCREMENT, zakat_amount TEXT, total_assets TEXT, cash_in_hands TEXT, "
    "cash_in_bank_accounts TEXT, cash_in_business_accounts TEXT, gold_value TEXT, silver_value TEXT, "
    "precious_stones TEXT, zakat_properties TEXT, rent_income TEXT, shares_mutual_funds TEXT, "
    "other_investments TEXT, loan_to_family_friends TEXT, pension_income TEXT, other_assets TEXT, car_payment TEXT, "
    "loan_payment TEXT, home_payment TEXT, credit_card_payment TEXT, debt_to_family_others TEXT, time_stamp TEXT";

// Writes a database holding only a zakat table with these columns (and
// one old record) as the file of that name where the app keeps its copy:
// the content copy of an earlier version, or a user database of one.
void writeFixture(const QString &columns, const QString &fileName = AppDatabase::fileName(),
                  const QStringList &more = {})
{
    const QString path = QDir(AppDirectories::instance().documentsDir()).filePath(fileName);
    QDir().mkpath(QFileInfo(path).path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE zakat (%1)"_s.arg(columns)));
        QVERIFY(q.exec(u"INSERT INTO zakat (zakat_amount, total_assets, time_stamp) VALUES ('1.00', '40', '03-05-2026')"_s));
        for (const QString &statement : more)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"fixture"_s);
}

QStringList columnNames()
{
    AppDatabase *db = QCoro::waitFor(AppDatabase::userData());
    QStringList names;
    for (const auto &row : db->query(u"PRAGMA table_info(zakat)"_s))
        names << row.value(u"name"_s).toString();
    return names;
}

int schemaVersion()
{
    AppDatabase *db = QCoro::waitFor(AppDatabase::userData());
    return db->query(u"PRAGMA schema_version"_s).value(0).value(u"schema_version"_s).toInt();
}

const QStringList kLaterColumns{u"nisab_type"_s, u"price_per_gram"_s, u"total_zakat_payable"_s, u"zakat_threshold"_s,
                                u"custom_rows_json"_s};
} // namespace

class TestZakatRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void migrationAddsTheLaterColumns_data();
    void migrationAddsTheLaterColumns();
    void rowKeepsItsColumnOrder();
    void unknownIdsChangeNothing();
    void formSavesNewAndEditedRecords();
    void emptyFormSavesNothing();
    void listShowsDatesAndDeletes();
    void pagesInAWindow();
    void formOpenedFirstOnAnOldFileSaves_data();
    void formOpenedFirstOnAnOldFileSaves();
    void failedWritesSaySo();
    void unreadableRecordsAreToldOnce();
    void damagedRecordsAreCountedNeverShownAsNumbers_data();
    void damagedRecordsAreCountedNeverShownAsNumbers();

private:
    // The root application in the view, launched with a known place (so no
    // location request covers the pages), with route first when given.
    void showApp(QQuickView &view, const QString &route = {});
    void tap(QQuickView &view, QQuickItem *item);
    // The text of the tools alert shown, after tapping its first button.
    QString answerAlert(QQuickView &view);
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
};

void TestZakatRecords::init()
{
    AppDatabase::closeInstance();
    m_data = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 12, 29), QTime(10, 0)));
    L10n::instance().init();
    L10n::instance().setLanguage(u"en"_s);
}

void TestZakatRecords::cleanup()
{
    m_location.reset();
    m_host.reset();
    AppDatabase::closeInstance();
    m_clock.reset();
    m_data.reset();
}

void TestZakatRecords::migrationAddsTheLaterColumns_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("file");
    const QString shipped = QString::fromLatin1(kShippedColumns);
    QTest::newRow("22 columns in an earlier content copy") << shipped << AppDatabase::fileName();
    QTest::newRow("24 columns in an earlier content copy (nisab and price present)")
        << shipped + u", nisab_type INTEGER DEFAULT 0, price_per_gram INTEGER DEFAULT 0"_s << AppDatabase::fileName();
    QTest::newRow("22 columns in the user database") << shipped << AppDatabase::userFileName();
    QTest::newRow("asset database") << QString() << QString();
}

// Opening the user database brings the table to the current schema,
// whoever opens it first; the list's migration then finds nothing to do,
// and the old record holds the defaults of the new columns.
void TestZakatRecords::migrationAddsTheLaterColumns()
{
    QFETCH(QString, columns);
    QFETCH(QString, file);
    if (!columns.isEmpty())
        writeFixture(columns, file);
    const QStringList opened = columnNames();
    QCOMPARE(opened.size(), 27);
    QCOMPARE(opened.mid(opened.size() - 5), kLaterColumns);
    const int version = schemaVersion();
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    QCOMPARE(schemaVersion(), version);
    // A later opening of the up-to-date file changes nothing either.
    AppDatabase::closeInstance();
    QCOMPARE(columnNames(), opened);
    QCOMPARE(schemaVersion(), version);
    if (!columns.isEmpty()) {
        const auto rows = QCoro::waitFor(ZakatDb::selectZakats());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"total_assets"_s).toString(), u"40"_s);
        QCOMPARE(rows[0].value(u"nisab_type"_s).toInt(), 0);
        QCOMPARE(rows[0].value(u"total_zakat_payable"_s).toString(), u"0"_s);
        QCOMPARE(rows[0].value(u"custom_rows_json"_s).toString(), QString());
    }
}

void TestZakatRecords::rowKeepsItsColumnOrder()
{
    const auto row = ZakatDb::_row(u"[]"_s, 1, 7, u"12-29-2024"_s, u"40"_s, {1, 2, 3}, u"1.00"_s);
    QStringList keys;
    for (const auto &[key, value] : row)
        keys << key;
    QStringList expected{u"zakat_amount"_s, u"total_assets"_s};
    for (const QString &column : ZakatDb::amountColumns())
        expected << column;
    expected << u"time_stamp"_s << kLaterColumns;
    QCOMPARE(keys, expected);
    QCOMPARE(row[2].second.toString(), u"1"_s);
    QCOMPARE(row[19].second.toString(), u"0"_s); // missing amounts are 0
    QCOMPARE(row[24].second.toString(), u"0"_s); // threshold always "0"
}

void TestZakatRecords::unknownIdsChangeNothing()
{
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    const qint64 id = QCoro::waitFor(ZakatDb::insert(u""_s, 0, 0, u"12-29-2024"_s, u"5"_s, {5}, u"0.13"_s));
    QCOMPARE(QCoro::waitFor(ZakatDb::update(u""_s, 1, 9, u"x"_s, u"6"_s, {6}, u"1"_s, id + 100)), 0);
    QCOMPARE(QCoro::waitFor(ZakatDb::remove(id + 100)), 0);
    const auto rows = QCoro::waitFor(ZakatDb::selectZakats());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(u"total_assets"_s).toString(), u"5"_s);
    QCOMPARE(rows[0].value(u"cash_in_hands"_s).toString(), u"5"_s);
}

void TestZakatRecords::formSavesNewAndEditedRecords()
{
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    AddZakatState form;
    form.start();
    form.addCustomItem(0, u"X"_s, u"200"_s);
    QCoro::waitFor(form.save());
    auto rows = QCoro::waitFor(ZakatDb::selectZakats());
    QCOMPARE(rows.size(), 1);
    const ZakatRecord saved = rows[0];
    QCOMPARE(saved.value(u"custom_rows_json"_s).toString(), uR"([[{"name":"X","value":200}],[],[],[],[],[]])"_s);
    QCOMPARE(saved.value(u"time_stamp"_s).toString(), u"12-29-2024"_s);
    QCOMPARE(saved.value(u"total_assets"_s).toString(), u"200"_s);
    QCOMPARE(saved.value(u"zakat_amount"_s).toString(), u"5.00"_s);
    QCOMPARE(saved.value(u"total_zakat_payable"_s).toString(), u"5.00"_s);
    QCOMPARE(saved.value(u"cash_in_hands"_s).toString(), u"0"_s);

    // Edited: written over the same row with the "/" stamp.
    AddZakatArgs args;
    args.dict = saved.toMap();
    args.hasDict = true;
    args.edit = true;
    AddZakatState edit;
    edit.setArgs(QVariant::fromValue(args));
    edit.start();
    edit._headerBtnClicked(1);
    edit.edited(u"h"_s, u"3"_s);
    edit.edited(u"d111"_s, u"500"_s);
    QCoro::waitFor(edit.save());
    rows = QCoro::waitFor(ZakatDb::selectZakats());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(u"zakat_id"_s), saved.value(u"zakat_id"_s));
    QCOMPARE(rows[0].value(u"time_stamp"_s).toString(), u"12/29/2024"_s);
    QCOMPARE(rows[0].value(u"other_investments"_s).toString(), u"500"_s);
    QCOMPARE(rows[0].value(u"other_assets"_s).toString(), u"0"_s);
    QCOMPARE(rows[0].value(u"nisab_type"_s).toInt(), 1);
    QCOMPARE(rows[0].value(u"price_per_gram"_s).toInt(), 3);
    QCOMPARE(rows[0].value(u"total_assets"_s).toString(), u"700"_s);
    QCOMPARE(rows[0].value(u"zakat_amount"_s).toString(), u"0.00"_s); // below 1837
}

void TestZakatRecords::emptyFormSavesNothing()
{
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    AddZakatState form;
    form.edited(u"d102"_s, u"0"_s);
    QCoro::waitFor(form.save());
    QVERIFY(QCoro::waitFor(ZakatDb::selectZakats()).isEmpty());
}

void TestZakatRecords::listShowsDatesAndDeletes()
{
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    for (const QString &stamp : {u"12/29/2025"_s, u"12-29-2025"_s, u"02-30-2025"_s})
        QCoro::waitFor(ZakatDb::insert(u""_s, 0, 0, stamp, u"10"_s, {10}, u"0.25"_s));
    ZakatCalculatorState list;
    QCoro::waitFor(list.appear());
    ZakatRecordsModel *records = list.records();
    QCOMPARE(records->rowCount(), 3);
    QStringList dates;
    for (int i = 0; i < 3; ++i)
        dates << records->data(records->index(i), ZakatRecordsModel::DateRole).toString();
    QCOMPARE(dates, (QStringList{u"29-12-2025"_s, u"29-12-2025"_s, QString()}));
    QCOMPARE(records->data(records->index(0), ZakatRecordsModel::TotalLineRole).toString(), u"Total Assets: 10"_s);
    QCOMPARE(records->data(records->index(0), ZakatRecordsModel::DueLineRole).toString(), u"Zakat Due: 0.25"_s);

    // An id that does not parse deletes nothing; real ones go one by one.
    QCoro::waitFor(list._deleteZakatRecord(u"abc"_s));
    QCOMPARE(records->rowCount(), 3);
    while (records->rowCount() > 0)
        QCoro::waitFor(list._deleteZakatRecord(records->data(records->index(0), ZakatRecordsModel::IdRole)));
    QVERIFY(list.empty());
}

void TestZakatRecords::showApp(QQuickView &view, const QString &route)
{
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5074,-0.1278"_s);
    Prefs::instance().setIntroShown();
    AppRoot::instance().setHomeShown(true);
    // A launch straight to a page: the route is asked for before the app is up.
    if (!route.isEmpty())
        QVERIFY(AppMain::openRoute(route));
    const QString error = showRootApp(view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view));
}

void TestZakatRecords::tap(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY(waitForStill(view.contentItem())); // a page sliding in takes no touches
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QString TestZakatRecords::answerAlert(QQuickView &view)
{
    QQuickItem *message = waitForShown(view.contentItem(), u"toolsAlertMessage"_s);
    if (!message)
        return u"(no alert)"_s;
    const QString text = message->property("text").toString();
    tap(view, waitForShown(view.contentItem(), u"toolsAlertButton_0"_s));
    waitUntil([&] { return !findShown(view.contentItem(), u"toolsAlertMessage"_s); });
    return text;
}

void TestZakatRecords::pagesInAWindow()
{
    QQuickView view;
    showApp(view);
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QQuickItem *root = view.rootObject();
    QVERIFY(waitForShown(root, u"zakatNoData"_s));
    QQuickItem *add = waitForShown(root, u"zakatAddButton"_s);
    QVERIFY(add);
    QTest::mouseClick(&view, Qt::LeftButton, {}, add->mapToScene(QPointF(21, 21)).toPoint());
    QVERIFY(waitForShown(root, u"addZakatScreen"_s));
    QVERIFY(waitForStill(root)); // the push transition takes no touches
    QQuickItem *threshold = waitForShown(root, u"zakatThreshold"_s);
    QVERIFY(threshold);
    QCOMPARE(threshold->property("text").toString(), u"0.00"_s);
    QCOMPARE(findShown(root, u"zakatRate"_s)->property("text").toString(), u"2.5 %"_s);
    QQuickItem *section = waitForShown(root, u"zakatSectionTitle"_s);
    QCOMPARE(section->property("text").toString(), u"MONEY"_s);

    // Typing into "cash in hand" shows the total at once and the done bar.
    QQuickItem *cash = waitForShown(root, u"zakatField_d102"_s);
    QVERIFY(cash);
    cash->forceActiveFocus();
    QVERIFY(waitUntil([&] { return cash->hasActiveFocus(); }));
    for (const char c : {'1', '2', ',', '5'})
        QTest::keyClick(&view, c);
    QCOMPARE(cash->property("text").toString(), u"125"_s);
    QCOMPARE(findShown(root, u"zakatTotal"_s)->property("text").toString(), u"125"_s);
    QQuickItem *doneBar = waitForShown(root, u"zakatDoneBar"_s);
    QVERIFY(doneBar);
    // The result stays in sight above the bar.
    QQuickItem *payable = findShown(root, u"zakatPayable"_s);
    QVERIFY(waitUntil([&] {
        return payable->mapToScene(QPointF(0, payable->height())).y() <= doneBar->mapToScene(QPointF(0, 0)).y();
    }));

    // Save: back on the list with the new record.
    QQuickItem *save = findShown(root, u"zakatSaveButton"_s);
    QVERIFY(save);
    QTest::mouseClick(&view, Qt::LeftButton, {}, save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
    QVERIFY(waitForShown(root, u"zakatRow_0"_s));
    QVERIFY(!findShown(root, u"zakatNoData"_s));
    QCOMPARE(findShown(root, u"zakatTotalLine"_s)->property("text").toString(), u"Total Assets: 125"_s);
}

void TestZakatRecords::formOpenedFirstOnAnOldFileSaves_data()
{
    QTest::addColumn<bool>("atLaunch");
    QTest::newRow("opened at launch") << true;
    QTest::newRow("handed to the running app") << false;
}

// The form is the first page to open a user database of an earlier
// version (the records list never ran its migration): typing an amount and
// tapping the check mark saves the record and closes the form.
void TestZakatRecords::formOpenedFirstOnAnOldFileSaves()
{
    QFETCH(bool, atLaunch);
    writeFixture(QString::fromLatin1(kShippedColumns), AppDatabase::userFileName());
    QQuickView view;
    showApp(view, atLaunch ? u"addZakat"_s : QString());
    if (!atLaunch) {
        QVERIFY(waitForShown(view.contentItem(), u"homeShell"_s));
        QVERIFY(AppMain::openRoute(u"addZakat"_s));
    }
    QQuickItem *root = view.contentItem();
    QVERIFY(waitForShown(root, u"addZakatScreen"_s));
    QQuickItem *cash = waitForShown(root, u"zakatField_d102"_s);
    tap(view, cash);
    QVERIFY(waitUntil([&] { return cash->hasActiveFocus(); }));
    for (const char c : {'9', '0', '0', '0'})
        QTest::keyClick(&view, c);
    QCOMPARE(findShown(root, u"zakatTotal"_s)->property("text").toString(), u"9000"_s);
    tap(view, findShown(root, u"zakatSaveButton"_s));
    QVERIFY(waitUntil([&] { return !findShown(root, u"addZakatScreen"_s); }));
    QVERIFY(!findShown(root, u"toolsAlertMessage"_s));
    const auto rows = QCoro::waitFor(ZakatDb::selectZakats());
    QCOMPARE(rows.size(), 2); // the old record kept, the new one saved
    QCOMPARE(rows[0].value(u"total_assets"_s).toString(), u"40"_s);
    QCOMPARE(rows[1].value(u"cash_in_hands"_s).toString(), u"9000"_s);
    QCOMPARE(rows[1].value(u"total_zakat_payable"_s).toString(), u"225.00"_s);
}

// A store that refuses the write (here a trigger stands for a full disk):
// the form stays open with what was typed and says why; a refused
// deletion leaves the row in the list and says why.
void TestZakatRecords::failedWritesSaySo()
{
    writeFixture(QString::fromLatin1(kShippedColumns), AppDatabase::userFileName(),
                 {u"CREATE TRIGGER refuse_insert BEFORE INSERT ON zakat BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s,
                  u"CREATE TRIGGER refuse_delete BEFORE DELETE ON zakat BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s});
    QQuickView view;
    showApp(view, u"addZakat"_s);
    QQuickItem *root = view.contentItem();
    QQuickItem *cash = waitForShown(root, u"zakatField_d102"_s);
    tap(view, cash);
    QVERIFY(waitUntil([&] { return cash->hasActiveFocus(); }));
    for (const char c : {'5', '0', '0'})
        QTest::keyClick(&view, c);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^AddZakatState: save failed: .*disk full"_s));
    tap(view, findShown(root, u"zakatSaveButton"_s));
    QCOMPARE(answerAlert(view), L10n::instance().tr(u"zakat_save_failed"_s));
    QVERIFY(findShown(root, u"addZakatScreen"_s));
    QCOMPARE(findShown(root, u"zakatField_d102"_s)->property("text").toString(), u"500"_s);
    QCOMPARE(QCoro::waitFor(ZakatDb::selectZakats()).size(), 1);

    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QVERIFY(waitForShown(root, u"zakatRow_0"_s));
    auto *list = findShown(root, u"zakatCalculatorScreen"_s)->findChild<ZakatCalculatorState *>();
    QVERIFY(list);
    list->deleteRecord(list->records()->data(list->records()->index(0), ZakatRecordsModel::IdRole));
    QCOMPARE(answerAlert(view), L10n::instance().tr(u"zakat_delete_failed"_s));
    QVERIFY(findShown(root, u"zakatRow_0"_s));
    QCOMPARE(QCoro::waitFor(ZakatDb::selectZakats()).size(), 1);
}

void TestZakatRecords::unreadableRecordsAreToldOnce()
{
    // A user database that is no database any more: nothing can be read.
    const QString path = QDir(AppDirectories::instance().documentsDir()).filePath(AppDatabase::userFileName());
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("damaged ").repeated(1000));
    }
    QQuickView view;
    showApp(view);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^AppDatabase: unreadable user database"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^AppDatabase: user data could not all be read"_s));
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QQuickItem *message = waitForShown(view.contentItem(), u"toolsAlertMessage"_s);
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), L10n::instance().tr(u"user_data_partly_unreadable"_s));
    QVERIFY(message->property("text").toString().startsWith(u"Some of your saved records could not be read"_s));
    QQuickItem *ok = waitForShown(view.contentItem(), u"toolsAlertButton_0"_s);
    QVERIFY(ok);
    QVERIFY(waitForStill(view.contentItem()));
    QTest::mouseClick(&view, Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    QVERIFY(waitUntil([&] { return !findShown(view.contentItem(), u"toolsAlertMessage"_s); }));
    // The repaired store works, and the next visit tells nothing again.
    QVERIFY(waitForShown(view.rootObject(), u"zakatNoData"_s));
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), 0);
}

void TestZakatRecords::damagedRecordsAreCountedNeverShownAsNumbers_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("repaired"); // the file fails its check and is salvaged
    // 64 bytes of noise over the cells of records 2 and 3.
    QTest::newRow("64 bytes of noise in a page of records") << u"noise"_s << true;
    // Record 2's cell header broken, and a digit of record 3's total turned
    // into a letter ("7000003" read as "700000j").
    QTest::newRow("a broken row and a garbled amount in one page") << u"row and letter"_s << true;
    // Only the letter: the file still passes its check.
    QTest::newRow("a garbled amount alone") << u"letter"_s << false;
}

// A user database damaged in one page, opened by the zakat list: every
// record that could not be recovered is counted and the list says how many;
// no damaged amount is shown as a number.
void TestZakatRecords::damagedRecordsAreCountedNeverShownAsNumbers()
{
    QFETCH(QString, damage);
    QFETCH(bool, repaired);
    constexpr int kRecords = 60;
    const auto total = [](qint64 id) { return QString::number(7000000 + id); };
    {
        AppDatabase *db = QCoro::waitFor(AppDatabase::userData());
        db->execute(u"BEGIN"_s);
        for (int id = 1; id <= kRecords; ++id)
            db->insert(u"zakat"_s, {{u"zakat_amount"_s, QString::number(id) + u".50"_s},
                                    {u"total_assets"_s, total(id)},
                                    {u"cash_in_hands"_s, total(id)},
                                    {u"time_stamp"_s, u"12-16-2026"_s}});
        db->execute(u"COMMIT"_s);
        AppDatabase::closeInstance();
    }
    const QString path = QDir(AppDirectories::instance().documentsDir()).filePath(AppDatabase::userFileName());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const qsizetype second = bytes.indexOf(total(2).toLatin1());
    const qsizetype third = bytes.indexOf(total(3).toLatin1());
    QVERIFY(second > 0 && third > 0);
    QCOMPARE(second / pageSize, third / pageSize); // one page
    // A cell is written after the one of the next record: record 3 comes
    // before record 2 in the page.
    const qsizetype cell2 = bytes.lastIndexOf(char(2), second); // the rowid of record 2, before its values
    if (damage == u"noise"_s) {
        QRandomGenerator random(20260516);
        const qsizetype from = std::min(second, third) - 8;
        for (int i = 0; i < 64; ++i)
            bytes[from + i] = char(random.bounded(256));
    } else {
        if (damage == u"row and letter"_s) {
            QVERIFY(cell2 > second - 40);
            for (qsizetype i = cell2 - 2; i < cell2 + 6; ++i) // payload size, rowid, record header
                bytes[i] = char(0xff);
        }
        bytes[third + 6] = 'j';
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    LogCapture log;
    QQuickView view;
    showApp(view);
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QQuickItem *root = view.rootObject();
    QQuickItem *first = waitForShown(root, u"zakatRow_0"_s);
    QVERIFY(first);
    // The list's state, kept by its page.
    ZakatCalculatorState *list = nullptr;
    for (QQuickItem *item = first; item && !list; item = item->parentItem())
        list = item->findChild<ZakatCalculatorState *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(list);
    ZakatRecordsModel *records = list->records();
    const L10n &l10n = L10n::instance();
    int shown = 0, damaged = 0;
    for (int row = 0; row < records->rowCount(); ++row) {
        const QString id = records->data(records->index(row), ZakatRecordsModel::IdRole).toString();
        const QString line = records->data(records->index(row), ZakatRecordsModel::TotalLineRole).toString();
        if (line == l10n.tr(u"zakat_record_damaged"_s)) {
            ++damaged;
            QCOMPARE(records->data(records->index(row), ZakatRecordsModel::DueLineRole).toString(), QString());
        } else {
            ++shown;
            QCOMPARE(line, u"Total Assets: "_s + total(id.toLongLong())); // whole, as saved
        }
    }
    // What the screen draws: no letter among the numbers.
    for (int row = 0; row < 4; ++row) {
        QQuickItem *item = findShown(root, u"zakatRow_%1"_s.arg(row));
        QVERIFY(item);
        QQuickItem *line = findShown(item, u"zakatTotalLine"_s);
        QVERIFY(line);
        QVERIFY2(!line->property("text").toString().contains(u'j'), qPrintable(line->property("text").toString()));
    }
    if (repaired) {
        // Every record the list lacks is counted, and the count is told.
        QCOMPARE(damaged, 0);
        QVERIFY(shown < kRecords);
        QCOMPARE(answerAlert(view), l10n.tr(u"user_records_not_recovered"_s).arg(kRecords - shown));
        QVERIFY(log.lines().filter(u"records lost: %1"_s.arg(kRecords - shown)).size() >= 1);
    } else {
        QCOMPARE(shown, kRecords - 1);
        QCOMPARE(damaged, 1);
        QQuickItem *third = findShown(root, u"zakatRow_2"_s);
        QCOMPARE(findShown(third, u"zakatTotalLine"_s)->property("text").toString(), l10n.tr(u"zakat_record_damaged"_s));
        QVERIFY(!findShown(root, u"toolsAlertMessage"_s));
    }
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), 0); // told once
}

SUMAVEL_TEST_MAIN(TestZakatRecords)
#include "tst_zakat_records.moc"
