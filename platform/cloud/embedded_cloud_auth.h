#pragma once

#include "cloud_auth.h"

#include <QSqlDatabase>

// Accounts in the embedded backend's file. The signed-in user of this
// process is remembered in Library/cloud_session.json (mode 0600) as its uid
// and a random session secret; the file keeps only the secret's SHA-256, so
// signing out or deleting the account ends the session everywhere.
class EmbeddedCloudAuth : public CloudAuth
{
    Q_OBJECT
public:
    // Restores the session saved by an earlier run, when it is still valid.
    explicit EmbeddedCloudAuth(QObject *parent = nullptr);

    static constexpr int kPbkdf2Iterations = 120000;
    static constexpr auto kSessionFileName = "cloud_session.json";

    std::optional<CloudUser> currentUser() const override { return m_user; }
    QCoro::Task<CloudAuthResult> signInAnonymously() override;
    QCoro::Task<CloudAuthResult> createUserWithEmail(QString email, QString password) override;
    QCoro::Task<CloudAuthResult> signInWithEmail(QString email, QString password) override;
    QCoro::Task<CloudAuthResult> linkWithEmail(QString email, QString password) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<QString> deleteCurrentUser() override;

    static QString sessionFilePath();

private:
    std::optional<CloudUser> loadUser(const QString &uid) const;
    CloudAuthResult startSession(const QString &uid);
    void endSession();
    void restoreSession();
    QSqlDatabase db() const;

    std::optional<CloudUser> m_user;
    QString m_secretHash;
};
