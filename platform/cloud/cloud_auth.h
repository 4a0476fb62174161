#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// A backend user as the authentication service reports it.
struct CloudUser
{
    QString uid;
    bool anonymous = false;
    QString email;
    bool emailVerified = false;
    QStringList providerIds; // "password" for an e-mail account; empty when anonymous
    QString displayName;
    QString photoUrl;
    QDateTime lastSignIn; // when this session signed in (UTC); invalid when unknown
};

// The outcome of a sign-up or sign-in: the user, or an error code text such
// as "invalid-credential", "email-already-in-use", "weak-password",
// "credential-already-in-use", "invalid-email", "network-request-failed".
struct CloudAuthResult
{
    std::optional<CloudUser> user;
    QString error;
    bool isNewUser = false; // the sign-in created the account (provider sign-in)
    bool ok() const { return error.isEmpty(); }
};

// The authentication service of the cloud backend. Only one user is signed
// in at a time per process; every change of that user (sign-in, sign-out,
// deletion, linking) is announced on signInStateChanged.
class CloudAuth : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CloudAuth() override = default;

    virtual std::optional<CloudUser> currentUser() const = 0;

    virtual QCoro::Task<CloudAuthResult> signInAnonymously() = 0;
    virtual QCoro::Task<CloudAuthResult> createUserWithEmail(QString email, QString password) = 0;
    virtual QCoro::Task<CloudAuthResult> signInWithEmail(QString email, QString password) = 0;
    // Turns the signed-in anonymous user into an e-mail account, keeping its id.
    virtual QCoro::Task<CloudAuthResult> linkWithEmail(QString email, QString password) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Deletes the signed-in user; the error code, empty on success;
    // "requires-recent-login" when the sign-in is older than
    // kRecentLoginSeconds.
    virtual QCoro::Task<QString> deleteCurrentUser() = 0;

    // Signs in with an identity provider's ID token ("google.com",
    // "apple.com"); isNewUser tells whether the account was created.
    virtual QCoro::Task<CloudAuthResult> signInWithIdp(QString providerId, QString idToken) = 0;
    // Mails the signed-in user a one-time link that verifies its address.
    virtual QCoro::Task<QString> sendEmailVerification() = 0;
    // Mails a password-reset link; an unknown address also reports success.
    virtual QCoro::Task<QString> sendPasswordResetEmail(QString email) = 0;
    // Reads the signed-in user again (its verified flag, names, providers).
    virtual QCoro::Task<QString> reload() = 0;
    // Sets the display name and/or the photo address of the signed-in user.
    virtual QCoro::Task<QString> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) = 0;
    // Removes a provider from the signed-in user's providers.
    virtual QCoro::Task<QString> unlink(QString providerId) = 0;

    // The weakest password accepted.
    static constexpr int kMinimumPasswordLength = 6;
    // How recent a sign-in must be for the account to be deleted.
    static constexpr int kRecentLoginSeconds = 5 * 60;
    // Mails to one address within an hour before "too-many-requests".
    static constexpr int kMailsPerHour = 5;

signals:
    void signInStateChanged();
};
