// The account screens' rules that need no screen: the sign-in error
// alerts, the Google photo size, the form checks, the resend cooldown, the
// provider tokens, the photo re-encoding and the addresses a photo is shown
// from.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"

#include "features/account/account_kit.h"
#include "features/account/account_payloads.h"
#include "features/account/edit_profile_state.h"
#include "features/account/login_state.h"
#include "features/account/verification_email_cooldown.h"
#include "platform/app_directories.h"
#include "platform/cloud/idp_token.h"
#include "platform/disk_cache.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

// Mostly table tests: a slot ending in _data fills the rows and its namesake runs once for each.
// QFETCH finds a column by name and type, so a change to either has to be made in both slots.
class TestAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void authErrorAlerts_data();
    void authErrorAlerts();
    void googlePhotoAsks320_data();
    void googlePhotoAsks320();
    void signupChecksInOrder_data();
    void signupChecksInOrder();
    void editProfileChecks_data();
    void editProfileChecks();
    void resendCooldownIsOneMinute();
    void providerTokensAreChecked_data();
    void providerTokensAreChecked();
    void pickedPhotoLosesItsMetadata();
    void photoShownOnlyFromItsPlaces_data();
    void photoShownOnlyFromItsPlaces();
};

void TestAccountRules::authErrorAlerts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("badly formed") << "invalid-email" << "Invalid Email" << "The email address is badly formatted.";
    QTest::newRow("disabled") << "user-disabled" << "Account Disabled" << "This account has been disabled.";
    QTest::newRow("throttled") << "too-many-requests" << "Too Many Attempts"
                               << "Too many failed attempts. Please try again later.";
    // An unknown address and a wrong password are not told apart.
    QTest::newRow("credential") << "invalid-credential" << "Authentication Failed" << "Email ID or password is wrong.";
    // Stands for the codes that have no alert of their own; they share the text of a wrong
    // password.
    QTest::newRow("unlisted") << "network-request-failed" << "Authentication Failed" << "Email ID or password is wrong.";
    // Differs from the first row in case alone and still gets the general alert, so codes are
    // matched exactly.
    QTest::newRow("case matters") << "Invalid-Email" << "Authentication Failed" << "Email ID or password is wrong.";
}

void TestAccountRules::authErrorAlerts()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, message);
    const auto alert = LoginState::loginAuthErrorAlert(code);
    QCOMPARE(alert.first, title);
    QCOMPARE(alert.second, message);
}

void TestAccountRules::googlePhotoAsks320_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // A size at the end is replaced together with its crop suffix: "=s96-c" becomes "=s320".
    QTest::newRow("size and crop") << "https://lh3.example/a/x=s96-c" << "https://lh3.example/a/x=s320";
    QTest::newRow("size") << "https://lh3.example/a/x=s1024" << "https://lh3.example/a/x=s320";
    QTest::newRow("no size") << "https://lh3.example/a/x" << "https://lh3.example/a/x=s320";
    // The size is followed by "/p", so it is left alone and "=s320" is appended instead.
    QTest::newRow("size not at the end") << "https://lh3.example/a/x=s96-c/p" << "https://lh3.example/a/x=s96-c/p=s320";
    QTest::newRow("upper case") << "https://lh3.example/a/x=S96-C" << "https://lh3.example/a/x=S96-C=s320";
    // An empty address stays empty, so no photo does not turn into the bare text "=s320".
    QTest::newRow("empty") << "" << "";
}

void TestAccountRules::googlePhotoAsks320()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(LoginState::googlePhoto320(url), expected);
}

void TestAccountRules::signupChecksInOrder_data()
{
    QTest::addColumn<QStringList>("fields"); // full name, e-mail, password, confirmation
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<QString>("message");
    const QString fill = QStringLiteral("Please fill all fields.");
    const QString terms = QStringLiteral("Please accept the Terms of Service and Privacy Policy to continue.");
    // Breaks several rules at once to pin the order: empty fields are reported before the missing
    // consent, and two rows below, the consent before differing passwords.
    QTest::newRow("all empty, unticked") << QStringList{"", "", "", ""} << false << fill;
    QTest::newRow("name of spaces") << QStringList{"   ", "a@b.c", "secret1", "secret1"} << true << fill;
    QTest::newRow("unticked before mismatch") << QStringList{"Amina", "a@b.c", "secret1", "secret2"} << false << terms;
    QTest::newRow("mismatch") << QStringList{"Amina", "a@b.c", "secret1", "Secret1"} << true
                              << QStringLiteral("Passwords do not match.");
    // Only a name made of nothing but spaces counts as empty; the empty message means the form is
    // accepted.
    QTest::newRow("leading space passes") << QStringList{" Amina", "a@b.c", "secret1", "secret1"} << true << "";
}

void TestAccountRules::signupChecksInOrder()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, agreed);
    QFETCH(QString, message);
    // The parameters run confirmation, e-mail, name, consent, password, unlike the columns, hence
    // the indices 3, 1, 0 and 2. All are strings but one, so the compiler would not notice a swap.
    const auto error = AccountPayloads::signupValidationError(fields[3], fields[1], fields[0], agreed, fields[2]);
    // No error is written as an empty message in the table.
    QCOMPARE(error.value_or(QString()), message);
}

void TestAccountRules::editProfileChecks_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("message");
    // With both blank, the full name is reported, so it is checked first.
    QTest::newRow("both blank") << "   " << "" << "Full name cannot be empty";
    QTest::newRow("user name blank") << "Amina" << "  " << "Username cannot be empty";
    QTest::newRow("fine") << "Amina Rahman" << "amina" << "";
}

void TestAccountRules::editProfileChecks()
{
    QFETCH(QString, fullName);
    QFETCH(QString, userName);
    QFETCH(QString, message);
    QCOMPARE(AccountPayloads::editProfileValidationError(fullName, userName).value_or(QString()), message);
}

void TestAccountRules::resendCooldownIsOneMinute()
{
    QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    VerificationEmailCooldown::reset();
    // now() gives access to the clock function itself. The lambda reads the local variable by
    // reference, so changing that moves the clock without waiting; it must not be called after
    // this test returns.
    VerificationEmailCooldown::now() = [&now] { return now; };
    QVERIFY(!VerificationEmailCooldown::recentlySent());
    VerificationEmailCooldown::markSent();
    // 59 seconds after sending, the cooldown still holds; at exactly 60 it is over.
    now = now.addSecs(59);
    QVERIFY(VerificationEmailCooldown::recentlySent());
    now = now.addSecs(1);
    QVERIFY(!VerificationEmailCooldown::recentlySent());
    VerificationEmailCooldown::reset();
}

void TestAccountRules::providerTokensAreChecked_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << "client" << 10 << false << "";
    QTest::newRow("other audience") << "other" << 10 << false << "invalid-audience";
    // The token lives 3600 seconds and is checked at exactly that age, so the moment of expiry
    // already counts as expired.
    QTest::newRow("expired") << "client" << 3600 << false << "expired";
    QTest::newRow("changed claims") << "client" << 10 << true << "invalid-idp-response";
}

void TestAccountRules::providerTokensAreChecked()
{
    QFETCH(QString, audience);
    QFETCH(int, ageSeconds);
    QFETCH(bool, tampered);
    QFETCH(QString, error);
    // The time of the check is passed in as this moment plus the row's age, so the result does not
    // depend on the machine's clock.
    const QDateTime issued(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    IdpClaims claims;
    claims.issuer = QStringLiteral("https://accounts.google.com");
    claims.audience = audience;
    claims.subject = QStringLiteral("sub-1");
    claims.email = QStringLiteral("amina@example.com");
    claims.issuedAt = issued;
    claims.expiresAt = issued.addSecs(3600);
    QString token = IdpToken::issue(claims);
    if (tampered) {
        // Both tokens are properly issued; only the pairing of one's claims with the other's
        // signature is wrong, so the signature check alone has to catch it.
        claims.email = QStringLiteral("someone.else@example.com");
        const QString other = IdpToken::issue(claims);
        // The other token's claims under the first one's signature.
        token = other.section(QLatin1Char('.'), 0, 1) + QLatin1Char('.') + token.section(QLatin1Char('.'), 2);
    }
    QString reason;
    const auto verified = IdpToken::verify(token, QStringLiteral("client"), issued.addSecs(ageSeconds), &reason);
    // On success the reason has to stay empty, so one column serves both outcomes.
    QCOMPARE(reason, error);
    QCOMPARE(verified.has_value(), error.isEmpty());
    if (verified)
        QCOMPARE(verified->email, QStringLiteral("amina@example.com"));
}

void TestAccountRules::pickedPhotoLosesItsMetadata()
{
    // A JPEG carrying an EXIF block with a GPS position.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        // The buffer writes into jpeg itself, so it ends with this block, before the array is
        // changed below.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPEG"));
    }
    static const char exifBlock[] = "Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x88\x25\0\x04\0\0\0\x01\0\0\0\x1a\0\0\0\0GPSLatitude51.5074";
    const QByteArray exif(exifBlock, sizeof exifBlock - 1); // the embedded zeros count, the final one does not
    QByteArray app1("\xFF\xE1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker, high byte first: the 50
    // bytes of the block give 52, written as 0x00 0x34.
    const int length = int(exif.size()) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    jpeg.insert(2, app1); // right after the start-of-image marker
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gps.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    // Closing writes out what is still buffered; reencode() opens the file again by its path.
    file.close();
    // Checks the fixture: the text has to be in the source for its absence in the result to mean
    // anything.
    QVERIFY(jpeg.contains("GPSLatitude"));

    QString error;
    const QByteArray stored = EditProfileState::reencode(path, &error);
    QVERIFY2(!stored.isEmpty(), qPrintable(error));
    QVERIFY(!stored.contains("Exif"));
    QVERIFY(!stored.contains("GPSLatitude"));
    QImage back;
    QVERIFY(back.loadFromData(stored, "JPEG"));
    // A picture this small keeps its size; only the metadata is lost.
    QCOMPARE(back.size(), QSize(64, 48));

    // A file that cannot be read gives an empty array, the same sign of failure as tested above.
    QVERIFY(EditProfileState::reencode(dir.filePath(QStringLiteral("missing.jpg")), &error).isEmpty());
}

// Folders are named by a key and filled in against the test's data folder.
void TestAccountRules::photoShownOnlyFromItsPlaces_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");
    QTest::newRow("https") << "https://images.example.com/p/amina.jpg" << true;
    // The right scheme is not enough: the three slashes leave the host empty.
    QTest::newRow("no host") << "https:///amina.jpg" << false;
    QTest::newRow("other scheme") << "qrc:/qt/qml/Sumavel/assets/a.png" << false;
    QTest::newRow("backend copy") << "CLOUD/user_profiles/u.jpg" << true;
    QTest::newRow("preview") << "PREVIEW/picked-1.jpg" << true;
    // Lies directly in the temporary folder, one level above the previews.
    QTest::newRow("beside the previews") << "TMP/picked-1.jpg" << false;
    // Begins with the preview folder as text but leads out of it through "..", so comparing the
    // beginning of the unresolved path would not do.
    QTest::newRow("out of the previews") << "PREVIEW/../../Library/prefs.json" << false;
    QTest::newRow("the preview folder itself") << "PREVIEW" << false;
}

void TestAccountRules::photoShownOnlyFromItsPlaces()
{
    QFETCH(QString, address);
    QFETCH(bool, shown);
    // Has to exist before the folders below are asked for, because its constructor installs the
    // directories they are derived from.
    TestDataDir data;
    const QString tmp = AppDirectories::instance().temporaryDir();
    const QString preview = AccountKit::previewFolder();
    QVERIFY(preview.startsWith(tmp + QLatin1Char('/')));
    // Rows that already carry a scheme are used as they stand; the others are paths with a key in
    // front and become file addresses.
    if (!address.contains(QLatin1String("://")) && !address.startsWith(QLatin1String("qrc:"))) {
        address.replace(QLatin1String("CLOUD"), DiskCache::folder(DiskCache::Kind::CloudFiles))
            .replace(QLatin1String("PREVIEW"), preview)
            .replace(QLatin1String("TMP"), tmp);
        address = QUrl::fromLocalFile(address).toString();
    }
    // An empty source is how photoSource() refuses an address.
    QCOMPARE(!AccountKit::photoSource(address).isEmpty(), shown);
}

SUMAVEL_TEST_MAIN(TestAccountRules)
#include "tst_account_rules.moc"
