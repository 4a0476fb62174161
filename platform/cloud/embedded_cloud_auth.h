#pragma once

#include "cloud_access_rules.h"
#include "cloud_auth.h"

#include <QSqlDatabase>
#include <QUrl>

// Accounts in the embedded backend's file. The signed-in user of this
// process is remembered in Library/cloud_session.json (mode 0600) as its uid
// and a random session secret; the file keeps only the secret's SHA-256, so
// signing out or deleting the account ends the session everywhere. A copy,
// cloud_session.json.bak, is written with it: a damaged session file is set
// aside (cloud_session.json.damaged-<UTC time>) and the copy restores the
// same user, so an anonymous user's data stays reachable.
//
// Mailed links expire (a reset link after an hour, a verification link
// after three days, by the application's clock); a new password ends every
// session of the account and voids the reset links mailed before it. A
// provider sign-in that claims the address of an unverified password
// account removes that password and ends the account's sessions, so that
// whoever registered someone else's address first keeps no way in. Signing
// in with an unknown address costs the same hashing as a known one.
class EmbeddedCloudAuth : public CloudAuth
{
    Q_OBJECT
public:
    // Restores the session saved by an earlier run, when it is still valid.
    explicit EmbeddedCloudAuth(QObject *parent = nullptr);

    static constexpr int kPbkdf2Iterations = 120000;
    static constexpr qint64 kResetLinkLifetimeSeconds = 3600;
    static constexpr qint64 kVerificationLinkLifetimeSeconds = 3 * 24 * 3600;
    static constexpr auto kSessionFileName = "cloud_session.json";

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

    // The signed-in uid once the file confirms that its session still
    // stands; the documents and files ask it at every call. A session ended
    // elsewhere (a new password, a provider taking the account over, the
    // account deleted) signs this process out: "" at once, and
    // signInStateChanged from the event loop, outside the caller's work.
    QString confirmedUid() { return confirmedCaller().uid; }
    // The same, with whether the account is signed up as the file has it
    // now: not anonymous, and its address verified or a provider's (an
    // address verified by another process counts at once).
    CloudCaller confirmedCaller();

    static QString sessionFilePath();
    static QString sessionBackupPath();
    // Whether the session file was found damaged at start and set aside
    // without a usable copy: the process starts signed out. The data in
    // the backend's file is untouched.
    bool sessionSetAside() const { return m_sessionSetAside; }
    // Where the backend's mails go: outbox/ in the data directory, one
    // .eml file each.
    static QString outboxPath();
    // The scheme of the one-time links in those mails.
    static constexpr auto kLinkScheme = "sumavel-auth";

    // Follows a mailed link on the open backend file, as a click in a mail
    // program would: verifies the address, or sets newPassword for a reset
    // link. A code works once. Empty on success, else the error code
    // ("invalid-action-code", "expired-action-code", "weak-password",
    // "missing-password").
    static QString applyActionLink(const QUrl &link, const QString &newPassword = {});
    // How many password hashes this process has computed (sign-in of an
    // unknown address included).
    static quint64 passwordHashCount();
    // The kind of a mailed link ("verifyEmail", "resetPassword"), or "".
    static QString actionLinkMode(const QUrl &link);

private:
    struct SavedSession
    {
        enum State { Missing, Damaged, Readable } state;
        QString uid;
        QByteArray secret;
    };
    static SavedSession readSessionFile(const QString &path);
    // Signs in with a saved session when the backend still has it.
    bool resume(const QString &uid, const QByteArray &secret);
    std::optional<CloudUser> loadUser(const QString &uid) const;
    CloudAuthResult startSession(const QString &uid);
    QString mailLink(const QString &uid, const QString &email, const QString &kind);
    void endSession();
    void restoreSession();
    QSqlDatabase db() const;

    std::optional<CloudUser> m_user;
    QString m_secretHash;
    bool m_sessionSetAside = false;
};
