#include "embedded_cloud_auth.h"

#include "cloud_backend.h"
#include "platform/app_directories.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kAlgorithm = QStringLiteral("pbkdf2-sha256");

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

QString newUid()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return uid;
}

QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

QString secretHash(const QByteArray &secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex());
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
} // namespace

EmbeddedCloudAuth::EmbeddedCloudAuth(QObject *parent) : CloudAuth(parent) { restoreSession(); }

QSqlDatabase EmbeddedCloudAuth::db() const { return CloudBackend::instance().database(); }

QString EmbeddedCloudAuth::sessionFilePath()
{
    return AppDirectories::instance().supportDir() + QLatin1Char('/') + QLatin1String(kSessionFileName);
}

std::optional<CloudUser> EmbeddedCloudAuth::loadUser(const QString &uid) const
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT email, email_verified, is_anonymous, providers FROM users WHERE uid = ?"));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return std::nullopt;
    CloudUser user;
    user.uid = uid;
    user.email = query.value(0).toString();
    user.emailVerified = query.value(1).toInt() != 0;
    user.anonymous = query.value(2).toInt() != 0;
    for (const QJsonValue &id : QJsonDocument::fromJson(query.value(3).toByteArray()).array())
        user.providerIds.append(id.toString());
    return user;
}

void EmbeddedCloudAuth::restoreSession()
{
    QFile file(sessionFilePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "CloudAuth: session file unreadable, signed out";
        return;
    }
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    const QString uid = saved.value(QStringLiteral("uid")).toString();
    const QByteArray secret = QByteArray::fromBase64(saved.value(QStringLiteral("secret")).toString().toLatin1());
    if (uid.isEmpty() || secret.isEmpty()) {
        qWarning().noquote() << "CloudAuth: session file damaged, signed out";
        return;
    }
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT 1 FROM sessions WHERE secret_hash = ? AND uid = ?"));
    query.addBindValue(secretHash(secret));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return; // signed out or deleted elsewhere
    m_user = loadUser(uid);
    if (m_user)
        m_secretHash = secretHash(secret);
}

CloudAuthResult EmbeddedCloudAuth::startSession(const QString &uid)
{
    endSession();
    const QByteArray secret = randomBytes(32);
    QSqlQuery query(db());
    query.prepare(QStringLiteral("INSERT INTO sessions (secret_hash, uid, created_at) VALUES (?, ?, ?)"));
    query.addBindValue(secretHash(secret));
    query.addBindValue(uid);
    query.addBindValue(nowMs());
    if (!query.exec())
        return {std::nullopt, QStringLiteral("internal-error")};

    QSaveFile file(sessionFilePath());
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("uid"), uid},
                                             {QStringLiteral("secret"), QString::fromLatin1(secret.toBase64())}})
                       .toJson(QJsonDocument::Compact));
        if (!file.commit())
            qWarning().noquote() << "CloudAuth: session not saved";
        QFile::setPermissions(sessionFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_secretHash = secretHash(secret);
    m_user = loadUser(uid);
    emit signInStateChanged();
    return {m_user, {}};
}

void EmbeddedCloudAuth::endSession()
{
    if (!m_secretHash.isEmpty()) {
        QSqlQuery query(db());
        query.prepare(QStringLiteral("DELETE FROM sessions WHERE secret_hash = ?"));
        query.addBindValue(m_secretHash);
        query.exec();
    }
    QFile::remove(sessionFilePath());
    m_secretHash.clear();
    m_user.reset();
}

QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::signInAnonymously()
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    if (m_user && m_user->anonymous)
        co_return CloudAuthResult{m_user, {}};
    const QString uid = newUid();
    QSqlQuery query(db());
    query.prepare(QStringLiteral("INSERT INTO users (uid, is_anonymous, created_at, updated_at) VALUES (?, 1, ?, ?)"));
    query.addBindValue(uid);
    query.addBindValue(nowMs());
    query.addBindValue(nowMs());
    if (!query.exec())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("internal-error")};
    co_return startSession(uid);
}

QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::createUserWithEmail(QString email, QString password)
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    email = email.trimmed().toLower();
    if (!validEmail(email))
        co_return CloudAuthResult{std::nullopt, QStringLiteral("invalid-email")};
    if (password.size() < kMinimumPasswordLength)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("weak-password")};
    const QByteArray salt = randomBytes(16);
    const QString uid = newUid();
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "INSERT INTO users (uid, email, password_salt, password_hash, hash_algorithm, password_iterations,"
        " is_anonymous, providers, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, '[\"password\"]', ?, ?)"));
    query.addBindValue(uid);
    query.addBindValue(email);
    query.addBindValue(salt);
    query.addBindValue(hashPassword(password, salt, kPbkdf2Iterations));
    query.addBindValue(kAlgorithm);
    query.addBindValue(kPbkdf2Iterations);
    query.addBindValue(nowMs());
    query.addBindValue(nowMs());
    if (!query.exec())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("email-already-in-use")};
    co_return startSession(uid);
}

QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::signInWithEmail(QString email, QString password)
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "SELECT uid, password_salt, password_hash, password_iterations FROM users WHERE email = ? AND hash_algorithm = ?"));
    query.addBindValue(email.trimmed().toLower());
    query.addBindValue(kAlgorithm);
    // An unknown address and a wrong password answer alike.
    const CloudAuthResult refused{std::nullopt, QStringLiteral("invalid-credential")};
    if (!query.exec() || !query.next())
        co_return refused;
    const QString uid = query.value(0).toString();
    const int iterations = query.value(3).toInt();
    if (iterations < 1
        || !sameBytes(hashPassword(password, query.value(1).toByteArray(), iterations), query.value(2).toByteArray()))
        co_return refused;
    co_return startSession(uid);
}

QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::linkWithEmail(QString email, QString password)
{
    if (!m_user)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("no-current-user")};
    if (!m_user->anonymous)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("provider-already-linked")};
    email = email.trimmed().toLower();
    if (!validEmail(email))
        co_return CloudAuthResult{std::nullopt, QStringLiteral("invalid-email")};
    if (password.size() < kMinimumPasswordLength)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("weak-password")};
    const QByteArray salt = randomBytes(16);
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "UPDATE users SET email = ?, password_salt = ?, password_hash = ?, hash_algorithm = ?,"
        " password_iterations = ?, is_anonymous = 0, providers = '[\"password\"]', updated_at = ? WHERE uid = ?"));
    query.addBindValue(email);
    query.addBindValue(salt);
    query.addBindValue(hashPassword(password, salt, kPbkdf2Iterations));
    query.addBindValue(kAlgorithm);
    query.addBindValue(kPbkdf2Iterations);
    query.addBindValue(nowMs());
    query.addBindValue(m_user->uid);
    if (!query.exec())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("credential-already-in-use")};
    m_user = loadUser(m_user->uid);
    emit signInStateChanged();
    co_return CloudAuthResult{m_user, {}};
}

QCoro::Task<void> EmbeddedCloudAuth::signOut()
{
    if (!m_user)
        co_return;
    endSession();
    emit signInStateChanged();
}

QCoro::Task<QString> EmbeddedCloudAuth::deleteCurrentUser()
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    const QString uid = m_user->uid;
    QSqlDatabase database = db();
    database.transaction();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM sessions WHERE uid = ?"));
    query.addBindValue(uid);
    bool ok = query.exec();
    query.prepare(QStringLiteral("DELETE FROM users WHERE uid = ?"));
    query.addBindValue(uid);
    ok = ok && query.exec();
    if (!ok || !database.commit()) {
        database.rollback();
        co_return QStringLiteral("internal-error");
    }
    m_secretHash.clear();
    endSession();
    emit signInStateChanged();
    co_return QString();
}
