#pragma once

#include "base/alive_token.h"
#include "cloud.h"

#include <QDateTime>
#include <QJsonObject>

// Accounts of the hosted backend over the Identity Toolkit v1 REST protocol
// (accounts:signUp, accounts:signInWithPassword, accounts:signInWithIdp,
// accounts:sendOobCode, accounts:update, accounts:lookup, accounts:delete) with token refresh at the token service.
// The session (uid and refresh token) is kept in Library/cloud_session.json
// with mode 0600. Tokens and passwords are never logged.
//
// One user at a time: every operation that changes the user (a sign-in,
// sign-up, link, sign-out, deletion) is numbered when it starts, and an
// answer is applied only when no operation started after it was applied
// first; an overtaken answer reports "cancelled" and leaves the user as it
// is. A session ended elsewhere (a new password, a provider taking an
// unverified account over, the account deleted) is found by
// confirmedIdToken, which every document and file call uses: the accounts
// service refuses the token, and this process signs out.
class RestCloudAuth : public CloudAuth
{
    Q_OBJECT
public:
    explicit RestCloudAuth(RestCloudConfig config, QObject *parent = nullptr);

    std::optional<CloudUser> currentUser() const override { return m_user; }
    QCoro::Task<CloudAuthResult> signInAnonymously() override;
    QCoro::Task<CloudAuthResult> createUserWithEmail(QString email, QString password) override;
    QCoro::Task<CloudAuthResult> signInWithEmail(QString email, QString password) override;
    QCoro::Task<CloudAuthResult> linkWithEmail(QString email, QString password) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<QString> deleteCurrentUser() override;
    QCoro::Task<CloudAuthResult> signInWithIdp(QString providerId, QString idToken) override;
    QCoro::Task<QString> sendEmailVerification() override;
    QCoro::Task<QString> sendPasswordResetEmail(QString email) override;
    QCoro::Task<QString> reload() override;
    QCoro::Task<QString> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) override;
    QCoro::Task<QString> unlink(QString providerId) override;

    // A valid ID token of the signed-in user, refreshed when it is about to
    // expire; empty when nobody is signed in or the refresh failed.
    QCoro::Task<QString> idToken();
    // The same token once the accounts service has confirmed that the
    // session still stands. Signs out and gives "" when the service refuses the session; a
    // failed question (no network) leaves the session as it is.
    QCoro::Task<QString> confirmedIdToken();

    // The error code of an Identity Toolkit error message ("EMAIL_EXISTS"...).
    static QString errorCode(const QString &message, const QString &operation);

private:
    struct Reply
    {
        QJsonObject body;
        QString error;
    };
    QCoro::Task<Reply> call(QString operation, QJsonObject body);
    // Applies a sign-in's answer unless an operation started after it
    // (numbered ticket) was applied first.
    QCoro::Task<CloudAuthResult> signedIn(Reply reply, QString operation, quint64 ticket);
    quint64 startOperation() { return ++m_started; }
    bool overtaken(quint64 ticket) const { return ticket < m_applied; }
    // Ends the session here when the service says it ended elsewhere.
    void sessionEndedElsewhere(const QString &why);
    // The signed-in user as accounts:lookup describes it.
    static CloudUser userFrom(const QString &uid, const QJsonObject &info);
    // Calls an operation that needs the user's ID token; the error code.
    QCoro::Task<Reply> callAsUser(QString operation, QJsonObject body);
    QCoro::Task<bool> refresh();
    void saveSession() const;
    void restoreSession();
    void clearSession();

    RestCloudConfig m_config;
    std::optional<CloudUser> m_user;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_expiry;
    quint64 m_started = 0; // operations that change the user, numbered
    quint64 m_applied = 0; // the number of the last one applied
    // Last: it ends first. Every operation checks it after each await.
    AliveToken m_alive;
};
