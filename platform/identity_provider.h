#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// An account chosen at an identity provider (Google, Apple) with its ID
// token for the cloud backend.
struct IdpAccount
{
    QString email;
    QString displayName;
    QString photoUrl;
    QString idToken;
};

// The outcome of an interactive choice: the account, or an error with its
// code and description (a closed chooser is code "canceled").
struct IdpResult
{
    std::optional<IdpAccount> account;
    QString code;
    QString description;
    bool ok() const { return code.isEmpty(); }
};

// Google Sign-In and Sign in with Apple: the interactive choice of an
// account giving its e-mail, name, photo and ID token; sign-out.
class IdentityProvider
{
public:
    static constexpr auto kGoogle = "google.com";
    static constexpr auto kApple = "apple.com";

    virtual ~IdentityProvider() = default;
    // Sets the Google client up with its client id; an error text or "".
    virtual QCoro::Task<QString> initialize(QString clientId) = 0;
    virtual QCoro::Task<IdpResult> signIn(QString providerId) = 0;
    virtual QCoro::Task<void> signOut(QString providerId) = 0;

    static IdentityProvider &instance();
    static void setInstance(IdentityProvider *provider); // nullptr restores the desktop one
};

// The desktop stand-in: a small set of test accounts. The account is the
// one named by setAccount (the host's --idp-account), else the one the
// chooser answers with (the host shows a chooser), else the first test
// account. The names "cancel", "1000" and "1001" simulate a closed chooser
// and Apple's authorization errors. Tokens are issued by IdpToken, for the
// Google client id or, for Apple, the bundle id.
class DesktopIdentityProvider : public IdentityProvider
{
public:
    struct TestAccount
    {
        QString email;
        QString googleName;
        QString photoUrl;
    };
    static QList<TestAccount> testAccounts();

    // Asks the user for one of the test accounts' e-mails; nothing when closed.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QString providerId, QStringList emails)>;
    static void setChooser(Chooser chooser);
    static void setAccount(const QString &email);

    QCoro::Task<QString> initialize(QString clientId) override;
    QCoro::Task<IdpResult> signIn(QString providerId) override;
    QCoro::Task<void> signOut(QString providerId) override;

    // The account for an e-mail (a test account, or one made up for it).
    static TestAccount accountFor(const QString &email);
    // A token the embedded backend accepts for the provider and account.
    static QString tokenFor(const QString &providerId, const TestAccount &account);
};
