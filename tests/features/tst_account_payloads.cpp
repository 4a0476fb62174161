/*
 * Builds account documents from fixed inputs and checks them either as whole JSON text, where key
 * order counts, or value by value. Builders that start from an existing document get the map from
 * stored(), so an expected "Old" or "oldname" means a value was carried over. Change detection
 * works on a pair: a row supplies the document as stored, and a newly built one is compared with
 * it. The tests share no fields, so they do not depend on the order they run in.
 */
#include "fakes/test_main.h"
#include "base/ordered_json.h"
#include "features/account/account_payloads.h"

#include <QtTest>

using namespace AccountPayloads;

namespace {
// Comparing written bytes checks the order of the keys as well as their values; a QVariantMap
// sorts its keys and would hide a changed order.
QByteArray json(const OrderedJsonObject &doc) { return OrderedJson::write(QVariant::fromValue(doc)); }

// Each call returns a new map. The flag is 0, so a 1 in a result must come from the builder, and
// login_type, user_uuid and user_email are left out for the same reason.
QVariantMap stored()
{
    return {{QStringLiteral("doc_id"), QStringLiteral("U")},
            {QStringLiteral("is_active"), QVariant::fromValue<qint64>(0)},
            {QStringLiteral("user_first_name"), QStringLiteral("Old")},
            {QStringLiteral("user_last_name"), QStringLiteral("Name")},
            {QStringLiteral("user_photo"), QStringLiteral("https://p/old.jpg")},
            {QStringLiteral("User_Name"), QStringLiteral("oldname")}};
}
} // namespace

class TestAccountPayloads : public QObject
{
    Q_OBJECT

private slots:
    void splitFullName_data();
    void splitFullName();
    void defaultUserName();
    void fullFormsHoldTheirColumns();
    void mergePayloads();
    void loginUpdateCopiesTheProfileTexts();
    void changeDetection_data();
    void changeDetection();
};

// The cut falls at the first space only. That one space is dropped and the rest is kept untouched,
// without trimming.
void TestAccountPayloads::splitFullName_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("three words") << "Muhammad Ali Khan" << "Muhammad" << "Ali Khan";
    QTest::newRow("one word") << "Amina" << "Amina" << "";
    QTest::newRow("empty") << "" << "" << "";
    // The first of the two spaces is the cut, so the second stays at the front of the last name.
    QTest::newRow("two spaces") << "Amina  Khan" << "Amina" << " Khan";
    // The space at index 0 is the cut, which leaves nothing before it: the first name is empty and
    // the whole name becomes the last name.
    QTest::newRow("leading space") << " Amina Khan" << "" << "Amina Khan";
}

void TestAccountPayloads::splitFullName()
{
    QFETCH(QString, full);
    // The namespace must be spelled out: inside the class the slot of the same name hides the
    // function that the using directive brings in.
    const auto [first, last] = AccountPayloads::splitFullName(full);
    // QTEST looks up the expected value by column name in the current row, so the string must
    // match the one given to addColumn.
    QTEST(first, "first");
    QTEST(last, "last");
}

void TestAccountPayloads::defaultUserName()
{
    QCOMPARE(defaultUserNameFor(QStringLiteral("Amina Khan")), QStringLiteral("aminakhan"));
}

void TestAccountPayloads::fullFormsHoldTheirColumns()
{
    // The whole text is compared, so an added, missing or moved key fails. The single id "U" fills
    // both doc_id and user_uuid.
    QCOMPARE(json(activeUserDoc(QStringLiteral("a@x.com"), QStringLiteral("Google"), QStringLiteral("U"))),
             QByteArray(R"({"device_id":"","doc_id":"U","fcm_token":"","deviceType":"iOS","is_active":1,"is_deleted":0,)"
                        R"("user_first_name":"","user_last_name":"","user_email":"a@x.com","user_uuid":"U","user_photo":"",)"
                        R"("login_type":"Google"})"));
    // Unlike the active form, a new sign-up starts with is_active 0. "Amina Bibi Khan" is cut at
    // its first space, giving "Amina" and "Bibi Khan".
    QCOMPARE(json(signupNewUserDoc(QStringLiteral("a@x.com"), QStringLiteral("Amina Bibi Khan"), QStringLiteral("U"))),
             QByteArray(R"({"device_id":"","doc_id":"U","fcm_token":"","deviceType":"iOS","is_active":0,"is_deleted":0,)"
                        R"("user_first_name":"Amina","user_last_name":"Bibi Khan","user_email":"a@x.com","user_uuid":"U",)"
                        R"("user_photo":"","login_type":"Email"})"));
    const OrderedJsonObject google =
        googleUserDoc(QStringLiteral("Amina Khan"), QStringLiteral("a@x.com"), QStringLiteral("https://p/1.jpg"), QStringLiteral("U"));
    QCOMPARE(google.value(QStringLiteral("user_photo")).toString(), QStringLiteral("https://p/1.jpg"));
    QCOMPARE(google.value(QStringLiteral("login_type")).toString(), QStringLiteral("Google"));
    QVERIFY(!google.contains(QStringLiteral("User_Name")));
    const OrderedJsonObject apple = appleUserDoc(QStringLiteral("a@x.com"), QStringLiteral("Amina"), QStringLiteral("Khan"),
                                                 QString(), QStringLiteral("U"));
    // One more than the twelve keys in the sign-up text above; the extra User_Name has to come
    // last.
    QCOMPARE(apple.entries().size(), 13);
    QCOMPARE(apple.entries().last().first, QStringLiteral("User_Name"));
    // A missing key would also read as an empty text, so this check relies on the one before it,
    // which proves that the key is there.
    QCOMPARE(apple.value(QStringLiteral("User_Name")).toString(), QString());
    // Flags are integers, never reals.
    QCOMPARE(apple.value(QStringLiteral("is_active")).metaType().id(), QMetaType::LongLong);
}

void TestAccountPayloads::mergePayloads()
{
    // Only five keys are written. The flags and device fields are absent, so this payload carries
    // no values for them.
    QCOMPARE(json(signupLinkAnonymousDoc(QStringLiteral("a@x.com"), QStringLiteral("Amina Khan"), QStringLiteral("U"))),
             QByteArray(R"({"user_first_name":"Amina","user_last_name":"Khan","user_email":"a@x.com","login_type":"Email","user_uuid":"U"})"));
    QCOMPARE(json(editProfileDoc(QStringLiteral("a@x.com"), QStringLiteral("Amina Khan"), QStringLiteral("https://p"),
                                 QStringLiteral("U"), QStringLiteral("amina"))),
             QByteArray(R"({"user_first_name":"Amina","user_last_name":"Khan","User_Name":"amina","user_photo":"https://p",)"
                        R"("user_email":"a@x.com","doc_id":"U"})"));
    // An empty name means no rename: the stored names stay, while is_active still goes from 0 to
    // 1.
    const OrderedJsonObject kept = verifiedEmailUpdatedDoc(stored(), QString(), QStringLiteral("U"), QStringLiteral("a@x.com"));
    QCOMPARE(kept.value(QStringLiteral("user_first_name")).toString(), QStringLiteral("Old"));
    QCOMPARE(kept.value(QStringLiteral("is_active")).toLongLong(), 1);
    QCOMPARE(kept.value(QStringLiteral("User_Name")).toString(), QStringLiteral("oldname"));
    const OrderedJsonObject renamed = verifiedEmailUpdatedDoc(stored(), QStringLiteral("New Person"), QStringLiteral("U"), QStringLiteral("a@x.com"));
    QCOMPARE(renamed.value(QStringLiteral("user_last_name")).toString(), QStringLiteral("Person"));
    // Neither stored() nor the arguments hold a login type, so the builder itself supplies
    // "Email".
    QCOMPARE(renamed.value(QStringLiteral("login_type")).toString(), QStringLiteral("Email"));
}

void TestAccountPayloads::loginUpdateCopiesTheProfileTexts()
{
    // Without a profile the names come from the stored document; the flag, login type and id are
    // still set by the login.
    const OrderedJsonObject plain = loginUpdatedUserDoc(stored(), QStringLiteral("a@x.com"), QStringLiteral("Apple"), std::nullopt, QStringLiteral("U"));
    QCOMPARE(plain.value(QStringLiteral("user_first_name")).toString(), QStringLiteral("Old"));
    QCOMPARE(plain.value(QStringLiteral("is_active")).toLongLong(), 1);
    QCOMPARE(plain.value(QStringLiteral("login_type")).toString(), QStringLiteral("Apple"));
    QCOMPARE(plain.value(QStringLiteral("user_uuid")).toString(), QStringLiteral("U"));
    QCOMPARE(plain.value(QStringLiteral("User_Name")).toString(), QStringLiteral("oldname"));

    OrderedJsonObject profile = appleUserDoc(QStringLiteral("a@x.com"), QStringLiteral("New"), QStringLiteral("Name"), QString(), QStringLiteral("U"));
    profile.insert(QStringLiteral("user_photo"), 5); // not a text: the stored photo stays
    // The choice is made field by field: the text "New" replaces "Old", while the number 5 is
    // passed over in favour of the stored link.
    const OrderedJsonObject updated = loginUpdatedUserDoc(stored(), QStringLiteral("a@x.com"), QStringLiteral("Apple"), profile, QStringLiteral("U"));
    QCOMPARE(updated.value(QStringLiteral("user_first_name")).toString(), QStringLiteral("New"));
    QCOMPARE(updated.value(QStringLiteral("user_photo")).toString(), QStringLiteral("https://p/old.jpg"));
    QCOMPARE(stored().value(QStringLiteral("user_first_name")).toString(), QStringLiteral("Old"));
}

void TestAccountPayloads::changeDetection_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<bool>("changed");
    // Must use the same arguments as changeDetection(), or the "same" row would no longer describe
    // an unchanged document.
    const OrderedJsonObject after = activeUserDoc(QStringLiteral("a@x.com"), QStringLiteral("Email"), QStringLiteral("U"));
    // Values are copied as variants, so the flags keep their integer type. The other rows each
    // change a copy of this map.
    QVariantMap same;
    for (const auto &[key, value] : after.entries())
        same.insert(key, value);
    QTest::newRow("same") << same << false;
    QVariantMap real = same;
    // Equal in number to the integer 1 but held as a double; the difference in type alone counts
    // as a change.
    real.insert(QStringLiteral("is_active"), 1.0);
    QTest::newRow("is_active stored as 1.0") << real << true;
    QVariantMap device = same;
    device.insert(QStringLiteral("device_id"), QStringLiteral("other"));
    device.insert(QStringLiteral("User_Name"), QStringLiteral("x"));
    QTest::newRow("fields not compared") << device << false;
    QVariantMap photo = same;
    // The number 3 reads as an empty text, which equals the empty photo of the new document.
    photo.insert(QStringLiteral("user_photo"), 3);
    QTest::newRow("non-text counts as empty") << photo << false;
    QVariantMap email = same;
    email.insert(QStringLiteral("user_email"), QStringLiteral("b@x.com"));
    QTest::newRow("email") << email << true;
}

void TestAccountPayloads::changeDetection()
{
    QFETCH(QVariantMap, before);
    QFETCH(bool, changed);
    const OrderedJsonObject after = activeUserDoc(QStringLiteral("a@x.com"), QStringLiteral("Email"), QStringLiteral("U"));
    QCOMPARE(hasUserDocChanged(before, after), changed);
}

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition.
SUMAVEL_TEST_GUILESS_MAIN(TestAccountPayloads)
#include "tst_account_payloads.moc"
