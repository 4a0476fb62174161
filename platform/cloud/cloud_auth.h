#pragma once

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
};

// The outcome of a sign-up or sign-in: the user, or an error code text such
// as "invalid-credential", "email-already-in-use", "weak-password",
// "credential-already-in-use", "invalid-email", "network-request-failed".
struct CloudAuthResult
{
    std::optional<CloudUser> user;
    QString error;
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
    // Deletes the signed-in user; the error code, empty on success.
    virtual QCoro::Task<QString> deleteCurrentUser() = 0;

    // The weakest password accepted.
    static constexpr int kMinimumPasswordLength = 6;

signals:
    void signInStateChanged();
};
