// The zakat tool without a window and without a database: the number and
// date texts, the field rules, the recalculation with its thresholds, the
// custom items, the nisab switch, the loading of a stored record and the
// price search address.
#include "fakes/test_main.h"
#include "fakes/fake_platform.h"
#include "fakes/test_support.h"

#include "features/tools/zakat/add_zakat_state.h"
#include "features/tools/zakat/zakat_format.h"

#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;

// Drives the zakat form state and its formatting helpers directly and compares the texts and
// numbers they give back. The table-driven tests feed one helper or one short run of edits per
// row. The others play a user's steps on an AddZakatState: edits go in by field key ("h" for the
// price, "d102" and up for the fixed amounts, "v0_0" and "n0_0" for custom items), then totals,
// rows and stored values are read back. No state passes from one test to the next except the
// process-wide default locale, which cleanup() puts back.
class TestZakatForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so every
    // row starts with a new TestDataDir.
    void init() { m_data = std::make_unique<TestDataDir>(); }
    void cleanup()
    {
        // fixed2() and priceSearch() change the default locale of the whole process. Resetting it
        // here rather than at their ends also covers a failed QCOMPARE, which returns from the
        // test early.
        QLocale::setDefault(QLocale::c());
        m_data.reset();
    }

    // Qt Test finds the table of a test by name, the slot plus "_data", so the two must be renamed
    // together. The column names given there are the ones QFETCH and QTEST look up at run time.
    void fixed2_data();
    void fixed2();
    void stampDate_data();
    void stampDate();
    void convertDate_data();
    void convertDate();
    void longLongValue_data();
    void longLongValue();
    void valueFormatter_data();
    void valueFormatter();

    void recalculation_data();
    void recalculation();
    void eachFieldKeepsItsOwnValue();
    void customItemsCountOnceCommitted();
    void addItemDialogRules();
    void deletingACustomRowRebuildsTheFields();
    void nisabSwitchKeepsBothPrices();
    void clearedPriceShowsZeroAfterAnotherEdit();
    void storedRecordLoads();
    void badCustomRowsLoadWithoutThem();
    void priceSearch_data();
    void priceSearch();

private:
    std::unique_ptr<TestDataDir> m_data;
};

void TestZakatForm::fixed2_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << u"0.00"_s;
    QTest::newRow("negative zero") << -0.0 << u"-0.00"_s;
    QTest::newRow("-0.001") << -0.001 << u"-0.00"_s;
    QTest::newRow("tie to even down") << 0.125 << u"0.12"_s;
    QTest::newRow("tie to even up") << 0.375 << u"0.38"_s;
    QTest::newRow("2.675 below the tie") << 2.675 << u"2.67"_s;
    QTest::newRow("1.005 below the tie") << 1.005 << u"1.00"_s;
    QTest::newRow("0.005 above the tie") << 0.005 << u"0.01"_s;
    QTest::newRow("45.925") << 45.925 << u"45.92"_s;
    QTest::newRow("218.7") << 218.7 << u"218.70"_s;
    QTest::newRow("874.8000000000001") << 874.8000000000001 << u"874.80"_s;
    QTest::newRow("1e22 in full") << 1e22 << u"10000000000000000000000.00"_s;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << u"0.00"_s;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << u"nan"_s;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << u"inf"_s;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << u"-inf"_s;
    QTest::newRow("large") << 123456789.5 << u"123456789.50"_s;
}

void TestZakatForm::fixed2()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(formatFixed2(x), text);
    // No locale leaks in: a German default keeps the point and no grouping.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(formatFixed2(x), text);
}

// The year must be the calendar year, not the year the week belongs to. With weeks starting on
// Sunday, 29 Dec 2024 shares a week with 1 Jan 2025, so a week-based year would print 2025.
// Saturday 28 Dec is the day before that boundary.
void TestZakatForm::stampDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("Sunday 29 Dec 2024 keeps its year") << QDate(2024, 12, 29) << u"-"_s << u"12-29-2024"_s;
    QTest::newRow("Saturday 28 Dec 2024") << QDate(2024, 12, 28) << u"-"_s << u"12-28-2024"_s;
    QTest::newRow("Tuesday 31 Dec 2019") << QDate(2019, 12, 31) << u"-"_s << u"12-31-2019"_s;
    QTest::newRow("Saturday 1 Jan 2022") << QDate(2022, 1, 1) << u"-"_s << u"01-01-2022"_s;
    QTest::newRow("update form") << QDate(2025, 1, 5) << u"/"_s << u"01/05/2025"_s;
}

void TestZakatForm::stampDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, separator);
    // A time one minute before midnight shows that the time of day does not push the date to the
    // next day.
    QTEST(formatWeekYearDate(QDateTime(date, QTime(23, 59)), separator), "text");
}

// Stamps are read as month-day-year and shown as day-month-year, padded to two and four digits.
// The year is taken literally, so "25" is the year 25 and shows as 0025. Year 0 counts as a leap
// year, which is why 29 February passes there and fails for 2025.
void TestZakatForm::convertDate_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("shown"); // empty: nothing
    QTest::newRow("insert form") << u"12-29-2025"_s << u"29-12-2025"_s;
    QTest::newRow("short parts") << u"1-5-25"_s << u"05-01-0025"_s;
    QTest::newRow("blanks around") << u" 12-29-2025 "_s << u"29-12-2025"_s;
    QTest::newRow("year 0") << u"02-29-0"_s << u"29-02-0000"_s;
    QTest::newRow("29 Feb of a common year") << u"02-29-2025"_s << QString();
    QTest::newRow("30 February") << u"02-30-2025"_s << QString();
    QTest::newRow("month 13") << u"13-01-2025"_s << QString();
    QTest::newRow("month 0") << u"00-10-2025"_s << QString();
    QTest::newRow("five-digit year") << u"12-31-12345"_s << QString();
    QTest::newRow("slashes (the list turns them into dashes first)") << u"12/29/2025"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestZakatForm::convertDate()
{
    QFETCH(QString, stamp);
    QFETCH(QString, shown);
    // A refused stamp gives an empty optional, which value_or() turns into the empty text used in
    // the table.
    QCOMPARE(convertZakatDate(stamp).value_or(QString()), shown);
}

// Reals are cut towards zero, so -3.7 gives -3. Texts are read up to the first character that does
// not fit, so "7.9" stops at the point and gives 7. A number beyond the 64-bit range becomes 0
// instead of the nearest limit: the twenty nines exceed 9223372036854775807.
void TestZakatForm::longLongValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("nothing") << QVariant() << qint64(0);
    QTest::newRow("integer") << QVariant(qint64(42)) << qint64(42);
    QTest::newRow("real keeps its integer part") << QVariant(12.9) << qint64(12);
    QTest::newRow("negative real") << QVariant(-3.7) << qint64(-3);
    QTest::newRow("real too large") << QVariant(1e30) << qint64(0);
    QTest::newRow("text with a tail") << QVariant(u"12abc"_s) << qint64(12);
    QTest::newRow("blanks and sign") << QVariant(u"  -7 apples"_s) << qint64(-7);
    QTest::newRow("plus sign") << QVariant(u"+5"_s) << qint64(5);
    QTest::newRow("empty text") << QVariant(u""_s) << qint64(0);
    QTest::newRow("no digits") << QVariant(u"abc"_s) << qint64(0);
    QTest::newRow("prefix too large") << QVariant(u"99999999999999999999"_s) << qint64(0);
    QTest::newRow("decimal text") << QVariant(u"7.9"_s) << qint64(7);
}

void TestZakatForm::longLongValue()
{
    QFETCH(QVariant, value);
    QTEST(_longLongValue(value), "expected");
}

// The rule looks at the change, not only at the new text. A shorter text passes even with a comma
// left in it ("1,25" to "1,2"), while one of equal or greater length must be digits only, at most
// 12 of them.
void TestZakatForm::valueFormatter_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << u"12"_s << u"123"_s << true;
    QTest::newRow("comma") << u"12"_s << u"12,"_s << false;
    QTest::newRow("letter") << u"12"_s << u"12a"_s << false;
    QTest::newRow("12 digits pasted") << u""_s << u"123456789012"_s << true;
    QTest::newRow("13 digits pasted") << u""_s << u"1234567890123"_s << false;
    QTest::newRow("deleting always passes") << u"1,25"_s << u"1,2"_s << true;
    QTest::newRow("clearing") << u"500"_s << u""_s << true;
    QTest::newRow("replacing a digit by a letter") << u"12"_s << u"1a"_s << false;
}

void TestZakatForm::valueFormatter()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTEST(ZakatValueFormatter::accepts(before, after), "accepted");
    ZakatValueFormatter validator;
    // validate() receives only the new text, so the text before the edit has to be handed over
    // through this property first.
    validator.setProperty("previous", before);
    int pos = 0;
    QString input = after;
    // Intermediate would count as refused here: the validator must give the same yes or no as
    // accepts().
    QTEST(validator.validate(input, pos) == QValidator::Acceptable, "accepted");
}

// The threshold is the price times 87.48 for gold or 612.36 for silver: 100 gives 8748.00, and 3
// gives 1837.08. The net total is compared with its integer part, so 874 reaches 874.80 and owes
// 2.5 %, 21.85, while 873 owes nothing. Liabilities above the assets give a total of 0, not -500.
void TestZakatForm::recalculation_data()
{
    QTest::addColumn<int>("nisab");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("assets");
    QTest::addColumn<QString>("liabilities");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("payable");
    QTest::newRow("gold 100, below") << 0 << u"100"_s << u"8747"_s << u""_s << u"8748.00"_s << u"8747"_s << u"0.00"_s;
    QTest::newRow("gold 100, at") << 0 << u"100"_s << u"8748"_s << u""_s << u"8748.00"_s << u"8748"_s << u"218.70"_s;
    QTest::newRow("gold 10 compared as 874") << 0 << u"10"_s << u"874"_s << u""_s << u"874.80"_s << u"874"_s << u"21.85"_s;
    QTest::newRow("gold 10, just below") << 0 << u"10"_s << u"873"_s << u""_s << u"874.80"_s << u"873"_s << u"0.00"_s;
    QTest::newRow("silver 3") << 1 << u"3"_s << u"1837"_s << u""_s << u"1837.08"_s << u"1837"_s << u"45.92"_s;
    QTest::newRow("price 0, net 1") << 0 << u"0"_s << u"1"_s << u""_s << u"0.00"_s << u"1"_s << u"0.03"_s;
    QTest::newRow("liabilities above assets") << 0 << u"0"_s << u"1000"_s << u"1500"_s << u"0.00"_s << u"0"_s << u"0.00"_s;
    QTest::newRow("text with a tail") << 0 << u"0"_s << u"12abc"_s << u""_s << u"0.00"_s << u"12"_s << u"0.30"_s;
    QTest::newRow("largest amounts do not overflow")
        << 0 << u"0"_s << u"999999999999"_s << u""_s << u"0.00"_s << u"999999999999"_s << u"24999999999.97"_s;
}

void TestZakatForm::recalculation()
{
    QFETCH(int, nisab);
    QFETCH(QString, price);
    QFETCH(QString, assets);
    QFETCH(QString, liabilities);
    AddZakatState form;
    form.start();
    // A new form shows these placeholder texts until the first change; they are not results of the
    // calculation.
    QCOMPARE(form.totalText(), u"00"_s);
    QCOMPARE(form.payableText(), u"0"_s);
    // The metal is chosen before the price is typed, because the price goes to the metal selected
    // at that moment. In the other order the silver row would store its 3 as the gold price and
    // compute with a silver price of 0.
    form._headerBtnClicked(nisab);
    form.edited(u"h"_s, price);
    form.edited(u"d102"_s, assets);
    if (!liabilities.isEmpty())
        form.edited(u"d115"_s, liabilities);
    QTEST(form.thresholdText(), "threshold");
    QTEST(form.totalText(), "total");
    QTEST(form.payableText(), "payable");
    QCOMPARE(form.zakatText(), form.payableText());
}

void TestZakatForm::eachFieldKeepsItsOwnValue()
{
    AddZakatState form;
    form.edited(u"d114"_s, u"3"_s);
    form.edited(u"d111"_s, u"500"_s);
    QCOMPARE(form.value(u"other_investments"_s), 500);
    QCOMPARE(form.value(u"other_assets"_s), 3);
    // The position in this list is the field number minus 102: d111 is at 9 and d114 at 12. The
    // two neighbouring names are edited out of order so that a swapped mapping would show.
    const QList<qint64> values = form._valueList();
    QCOMPARE(values.size(), 18);
    QCOMPARE(values[9], 500); // other_investments
    QCOMPARE(values[12], 3);  // other_assets
    QCOMPARE(form.totalText(), u"503"_s);
    // 108 is the properties row, stored as zakat_properties.
    form.edited(u"d108"_s, u"7"_s);
    QCOMPARE(form.value(u"zakat_properties"_s), 7);
}

void TestZakatForm::customItemsCountOnceCommitted()
{
    AddZakatState form;
    form.addCustomItem(0, u"X"_s, u"200"_s);
    QCOMPARE(form.totalText(), u"200"_s);
    // All six sections are written even when empty, since the position of a list is what ties its
    // items to a section.
    QCOMPARE(form._customRowsJson(), uR"([[{"name":"X","value":200}],[],[],[],[],[]])"_s);
    // Typing into the item's amount recomputes from the stored rows only.
    form._focusChanged(u"v0_0"_s, true);
    // The typed 300 stays in the field's text for now; _endEditing() moves it into the stored row
    // and recalculates. Fixed fields differ: they count at every edit.
    form.edited(u"v0_0"_s, u"300"_s);
    QCOMPARE(form.totalText(), u"200"_s);
    QVERIFY(form.toolbarShown());
    form._endEditing();
    QCOMPARE(form.totalText(), u"300"_s);
    QVERIFY(!form.toolbarShown());
    // The name is stored when its field loses the focus; it shows no bar.
    form._focusChanged(u"n0_0"_s, true);
    QVERIFY(!form.toolbarShown());
    form.edited(u"n0_0"_s, u"Savings"_s);
    form._focusChanged(u"n0_0"_s, false);
    QCOMPARE(form.customRows()[0][0].value(u"name"_s).toString(), u"Savings"_s);
    // Items of the last section are liabilities.
    form.addCustomItem(5, u"Loan"_s, u"50"_s);
    // 300 of assets less the loan of 50.
    QCOMPARE(form.totalText(), u"250"_s);
    QCOMPARE(form._customRowsJson(),
             uR"([[{"name":"Savings","value":300}],[],[],[],[],[{"name":"Loan","value":50}]])"_s);
}

void TestZakatForm::addItemDialogRules()
{
    AddZakatState form;
    // The generation counts changes to the set of custom rows. A refused item must leave it alone,
    // and each accepted one raises it by one.
    const int generation = form.customGeneration();
    form.addCustomItem(1, QString(), u"5"_s);
    QVERIFY(form.customRows()[1].isEmpty());
    QCOMPARE(form.customGeneration(), generation);
    // Only a truly empty name is refused. Blanks pass as a name, and an empty amount is stored as
    // 0.
    form.addCustomItem(1, u"   "_s, u""_s);
    QCOMPARE(form.customRows()[1].size(), 1);
    QCOMPARE(form.customRows()[1][0].value(u"value"_s).toLongLong(), 0);
    // A long name typed in the dialog is kept in full.
    form.addCustomItem(1, u"A thirteen ch"_s, u"1"_s);
    QCOMPARE(form.customRows()[1][1].value(u"name"_s).toString(), u"A thirteen ch"_s);
    QCOMPARE(form.customGeneration(), generation + 2);
    // Six rows for the sections, 18 fixed fields and the two items accepted above.
    QCOMPARE(form.rows()->rowCount(), 6 + 18 + 2);
}

void TestZakatForm::deletingACustomRowRebuildsTheFields()
{
    AddZakatState form;
    form.addCustomItem(2, u"A"_s, u"10"_s);
    form.addCustomItem(2, u"B"_s, u"20"_s);
    form.edited(u"v2_1"_s, u"99"_s); // typed, not committed
    form.edited(u"d102"_s, u"5"_s);
    const int generation = form.customGeneration();
    // B moves from row 1 to row 0, so its field key changes from v2_1 to v2_0. The 99 typed under
    // the old key must not follow it or turn up in the total, which is the stored 20 plus the 5 in
    // d102.
    form._deleteCustomRow(2, 0);
    form._deleteCustomRow(2, 7); // no such row
    QCOMPARE(form.customRows()[2].size(), 1);
    QCOMPARE(form.fieldText(u"v2_0"_s), u"20"_s); // the fresh field shows the stored value
    QCOMPARE(form.fieldText(u"d102"_s), u"5"_s);  // fixed fields keep what was typed
    // One step for two calls: the index past the end changes nothing.
    QCOMPARE(form.customGeneration(), generation + 1);
    QCOMPARE(form.totalText(), u"25"_s);
    // The swipe keys carry the generation, so no row keeps an old swipe state.
    const auto *rows = form.rows();
    QStringList keys;
    for (int i = 0; i < rows->rowCount(); ++i) {
        // Rows other than custom items have an empty swipe key, so exactly one key is left after
        // the deletion.
        const QString key = rows->data(rows->index(i), ZakatFormModel::SwipeKeyRole).toString();
        if (!key.isEmpty())
            keys << key;
    }
    QCOMPARE(keys, QStringList{u"custom_2_0_%1"_s.arg(generation + 1)});
}

void TestZakatForm::nisabSwitchKeepsBothPrices()
{
    AddZakatState form;
    form.start();
    form.edited(u"h"_s, u"50"_s);
    // 50 times 87.48; the silver price of 7 below gives 7 times 612.36, which is 4286.52.
    QCOMPARE(form.thresholdText(), u"4374.00"_s);
    form._headerBtnClicked(1);
    // Silver has its own price, still 0, and does not take over the 50 typed for gold.
    QCOMPARE(form.priceText(), u"0"_s);
    form.edited(u"h"_s, u"7"_s);
    QCOMPARE(form.thresholdText(), u"4286.52"_s);
    form._headerBtnClicked(0);
    QCOMPARE(form.priceText(), u"50"_s);
    form._headerBtnClicked(1);
    QCOMPARE(form.priceText(), u"7"_s);
    QCOMPARE(form.goldPrice(), 50);
    QCOMPARE(form.silverPrice(), 7);
}

void TestZakatForm::clearedPriceShowsZeroAfterAnotherEdit()
{
    AddZakatState form;
    form.start();
    form.edited(u"h"_s, u""_s);
    // The field being edited keeps its empty text, so that the user can type a new price. Only an
    // edit elsewhere writes the stored 0 back into it.
    QCOMPARE(form.priceText(), QString());
    form.edited(u"d102"_s, u"1"_s);
    QCOMPARE(form.priceText(), u"0"_s);
}

void TestZakatForm::storedRecordLoads()
{
    // Numbers and numeric texts are mixed on purpose, as both must load. In the custom rows the 3
    // is no item and is dropped, while the 4 in place of a list becomes an empty list, so that
    // later lists keep their section.
    QVariantMap record{{u"zakat_id"_s, 4},
                       {u"cash_in_hands"_s, u"100"_s},
                       {u"car_payment"_s, 30},
                       {u"total_assets"_s, u"70"_s},
                       {u"zakat_amount"_s, u"1.75"_s},
                       {u"nisab_type"_s, u"1"_s},
                       {u"price_per_gram"_s, u"7"_s},
                       {u"custom_rows_json"_s, uR"([[{"name":"A","value":"5"}, 3], 4, [], [], [], [], [{"name":"Z","value":1}]])"_s}};
    AddZakatArgs args;
    args.dict = record;
    args.hasDict = true;
    args.edit = true;
    AddZakatState form;
    form.setArgs(QVariant::fromValue(args));
    form.start();
    QCOMPARE(form.value(u"cash_in_hands"_s), 100);
    QCOMPARE(form.value(u"car_payment"_s), 30);
    QCOMPARE(form.nisabType(), 1);
    // A record holds a single price, which goes to the metal named by nisab_type; the other one
    // stays at 0.
    QCOMPARE(form.silverPrice(), 7);
    QCOMPARE(form.goldPrice(), 0);
    // The loaded texts stay until the first change.
    QCOMPARE(form.totalText(), u"70"_s);
    QCOMPARE(form.payableText(), u"1.75"_s);
    QCOMPARE(form.zakatText(), u"1.75"_s);
    QCOMPARE(form.customRows().size(), 7); // the seventh list is kept, not shown
    QCOMPARE(form.customRows()[0].size(), 1);
    QVERIFY(form.customRows()[1].isEmpty());
    QCOMPARE(form.fieldText(u"d102"_s), u"100"_s);
    QCOMPARE(form.fieldText(u"v0_0"_s), u"5"_s);
    QCOMPARE(form.rows()->rowCount(), 6 + 18 + 1);
    // The seventh list counts as assets: 100 + 5 + 1 - 30.
    form.edited(u"d103"_s, u""_s);
    QCOMPARE(form.totalText(), u"76"_s);
}

void TestZakatForm::badCustomRowsLoadWithoutThem()
{
    // Text that is no JSON, JSON that is no array and a plain number all lead to six empty lists,
    // and the other fields of the record still load.
    for (const QVariant &custom : {QVariant(u"not json"_s), QVariant(uR"({"a": 1})"_s), QVariant(42), QVariant(u""_s)}) {
        AddZakatArgs args;
        args.dict = {{u"cash_in_hands"_s, u"9"_s}, {u"custom_rows_json"_s, custom}};
        args.edit = true;
        AddZakatState form;
        // start() is not called: setArgs() alone fills the values and the custom rows.
        form.setArgs(QVariant::fromValue(args));
        QCOMPARE(form.customRows().size(), 6);
        for (const auto &rows : form.customRows())
            QVERIFY(rows.isEmpty());
        QCOMPARE(form.value(u"cash_in_hands"_s), 9);
        QCOMPARE(form.nisabType(), 0);
    }
}

// The currency comes from the default locale. The C locale belongs to no country and is expected
// to give USD.
void TestZakatForm::priceSearch_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("nisab");
    QTest::addColumn<QString>("ending");
    QTest::newRow("fr_FR gold") << QLocale(QLocale::French, QLocale::France) << 0
                                << u"/search?q=gold%20price%20per%20gram%20in%20EUR"_s;
    QTest::newRow("C silver") << QLocale::c() << 1 << u"/search?q=silver%20price%20per%20gram%20in%20USD"_s;
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << 0
                           << u"/search?q=gold%20price%20per%20gram%20in%20JPY"_s;
}

void TestZakatForm::priceSearch()
{
    QFETCH(QLocale, locale);
    QFETCH(int, nisab);
    QFETCH(QString, ending);
    // Set before the form is made and the button clicked, so that the search is built with this
    // row's locale.
    QLocale::setDefault(locale);
    FakeExternalLinks links;
    AddZakatState form;
    form._headerBtnClicked(nisab);
    form._btnCheckRatesClicked();
    QCOMPARE(links.opened.size(), 1);
    // The fully encoded form keeps the blanks as %20, as the expected endings have them; the
    // default form of toString() may show them decoded.
    QVERIFY2(links.opened[0].toString(QUrl::FullyEncoded).endsWith(ending),
             qPrintable(links.opened[0].toString(QUrl::FullyEncoded)));
    QCOMPARE(links.opened[0].scheme(), u"https"_s);
    // Nothing opens when no application can.
    links.canOpen = false;
    // The address from the first click has to go, or the check for an empty list would fail on it.
    links.opened.clear();
    form._btnCheckRatesClicked();
    QVERIFY(links.opened.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so the .moc include below must stay and keep
// the name of the file; without it the meta-object code is missing at link time.
SUMAVEL_TEST_MAIN(TestZakatForm)
#include "tst_zakat_form.moc"
