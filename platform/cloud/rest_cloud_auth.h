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

    // The error code of an Identity Toolkit error message ("EMAIL_EXISTS"...).
    static QString errorCode(const QString &message, const QString &operation);

private:
    struct Reply
    {
        QJsonObject body;
        QString error;
    };
    QCoro::Task<Reply> call(QString operation, QJsonObject body);
    QCoro::Task<CloudAuthResult> signedIn(Reply reply, QString operation);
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
    // Last: it ends first. Every operation checks it after each await.
    AliveToken m_alive;
};
