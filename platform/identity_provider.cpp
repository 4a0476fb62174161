/*
 * Signs in without a real provider: signIn() settles on an e-mail, accountFor() turns it into an
 * account and tokenFor() issues the token that goes with it. Certain words in place of an e-mail
 * end in an error result before any account is made. The provider in use, the chooser and the
 * fixed account are function-local statics, not members, so every instance shares them and they
 * can be set before any provider exists.
 */
#include "identity_provider.h"

#include "build_settings.h"
#include "cloud/idp_token.h"
#include "platform/clock.h"

#include <QCryptographicHash>

namespace {
IdentityProvider *&current()
{
    static IdentityProvider *provider = nullptr;
    return provider;
}

DesktopIdentityProvider::Chooser &chooser()
{
    static DesktopIdentityProvider::Chooser c;
    return c;
}

QString &fixedAccount()
{
    static QString email;
    return email;
}

IdpResult failure(const QString &code, const QString &description) { return IdpResult{std::nullopt, code, description}; }
} // namespace

IdentityProvider &IdentityProvider::instance()
{
    static DesktopIdentityProvider desktop;
    return current() ? *current() : desktop;
}

void IdentityProvider::setInstance(IdentityProvider *provider) { current() = provider; }

QList<DesktopIdentityProvider::TestAccount> DesktopIdentityProvider::testAccounts()
{
    return {
        {QStringLiteral("amina.rahman@example.com"), QStringLiteral("Amina Rahman"),
         QStringLiteral("https://lh3.googleusercontent.com/a/amina-rahman=s96-c")},
        {QStringLiteral("yusuf.okafor@example.com"), QStringLiteral("Yusuf Okafor"),
         QStringLiteral("https://lh3.googleusercontent.com/a/yusuf-okafor=s96-c")},
    };
}

void DesktopIdentityProvider::setChooser(Chooser c) { chooser() = std::move(c); }
void DesktopIdentityProvider::setAccount(const QString &email) { fixedAccount() = email; }

DesktopIdentityProvider::TestAccount DesktopIdentityProvider::accountFor(const QString &email)
{
    for (const TestAccount &account : testAccounts()) {
        if (account.email.compare(email, Qt::CaseInsensitive) == 0)
            return account;
    }
    const QByteArray id = QCryptographicHash::hash(email.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return {email, QString(), QStringLiteral("https://lh3.googleusercontent.com/a/") + QString::fromLatin1(id) + QStringLiteral("=s96-c")};
}

QString DesktopIdentityProvider::tokenFor(const QString &providerId, const TestAccount &account)
{
    const bool google = providerId == QLatin1String(kGoogle);
    IdpClaims claims;
    claims.issuer = google ? QStringLiteral("https://accounts.google.com") : QStringLiteral("https://appleid.apple.com");
    claims.audience = QString::fromUtf8(google ? BuildSettings::googleClientId : BuildSettings::bundleId);
    // The subject is stable from one sign-in to the next and ignores the case of the e-mail.
    // Hashing the provider id along with it gives one address a different subject at Google and at
    // Apple.
    claims.subject = QString::fromLatin1(
        QCryptographicHash::hash((providerId + QLatin1Char(':') + account.email.toLower()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(21));
    claims.email = account.email;
    // Apple hands out no name or picture in its token.
    if (google) {
        claims.name = account.googleName;
        claims.picture = account.photoUrl;
    }
    claims.issuedAt = Clock::instance().now().toUTC();
    // Valid for one hour on the app's own clock, so a moved Clock moves the token's times too.
    claims.expiresAt = claims.issuedAt.addSecs(3600);
    return IdpToken::issue(claims);
}

QCoro::Task<QString> DesktopIdentityProvider::initialize(QString clientId)
{
    co_return clientId.isEmpty() ? QStringLiteral("no Google client id is set") : QString();
}

QCoro::Task<IdpResult> DesktopIdentityProvider::signIn(QString providerId)
{
    const bool google = providerId == QLatin1String(kGoogle);
    QString email = fixedAccount();
    if (email.isEmpty() && chooser()) {
        QStringList emails;
        for (const TestAccount &account : testAccounts())
            emails.append(account.email);
        // A closed chooser (nullopt) becomes the word "cancel" and takes the same path as a typed
        // one; an empty answer falls through to the first test account.
        const std::optional<QString> chosen = co_await chooser()(providerId, emails);
        email = chosen.value_or(QStringLiteral("cancel"));
    }
    if (email.isEmpty())
        email = testAccounts().first().email;
    if (email == QLatin1String("cancel"))
        co_return google ? failure(QStringLiteral("canceled"), QStringLiteral("The user canceled the sign-in flow."))
                         : failure(QStringLiteral("canceled"), QStringLiteral("The user canceled the authorization attempt."));
    // Only Apple knows these codes: with Google, "1000" passes on to accountFor() as an ordinary
    // address.
    if (!google && (email == QLatin1String("1000") || email == QLatin1String("1001")))
        co_return failure(QStringLiteral("unknown"),
                          QStringLiteral("The operation couldn't be completed. "
                                         "(com.apple.AuthenticationServices.AuthorizationError error %1.)")
                              .arg(email));
    const TestAccount account = accountFor(email);
    // For Apple the name and photo stay empty here as well, matching the claims in the token.
    IdpAccount chosen{account.email, google ? account.googleName : QString(), google ? account.photoUrl : QString(),
                      tokenFor(providerId, account)};
    co_return IdpResult{chosen, {}, {}};
}

QCoro::Task<void> DesktopIdentityProvider::signOut(QString) { co_return; }
