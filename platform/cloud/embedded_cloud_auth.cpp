/*
 * Keeps user accounts, sign-in sessions and one-time mail links in the backend's SQL database, and
 * mirrors the running session in a private file so that a restart brings the same user back. The
 * running session is held in m_user and m_secretHash: a new sign-in passes through startSession,
 * which replaces both, and endSession clears both. Password work in the coroutines runs on a
 * worker, so they check their object, the backend or the user again after the wait. Changes that
 * span several tables run between beginWrite and a commit or rollback.
 */
#include "embedded_cloud_auth.h"
#include "base/log_categories.h"

#include "constant_time.h"

#include "base/atomic_file.h"
#include "base/worker.h"

#include "cloud_backend.h"
#include "build_settings.h"
#include "idp_token.h"
#include "platform/app_directories.h"
#include "platform/clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPasswordDigestor>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <qcoro/qcorofuture.h>

namespace {
// Stored with each password row and matched again in the WHERE of sign-in and reset lookups.
// Changing this text makes accounts saved under the old one look unknown.
const QString kAlgorithm = QStringLiteral("pbkdf2-sha256");

// The count must be a multiple of 4, because the buffer is filled in whole 32-bit words: 16 bytes
// take 4 words, 24 take 6 and 32 take 8. The bytes come from the system's generator, as they serve
// as salts, session secrets and link codes.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

QString newUid()
{
    // 26 capitals, 26 small letters and 10 digits make 62 characters, so bounded(62) picks an
    // index from 0 to 61 and never the closing zero byte. The two must change together.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return uid;
}

// Atomic because hashes are counted on worker threads as well as on the calling one.
std::atomic<quint64> s_passwordHashes{0};

// Derives 32 bytes from the UTF-8 form of the password. The same password, salt and iteration
// count must go in to get the same bytes out, which is why the salt and the count are stored
// beside the hash.
QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    ++s_passwordHashes;
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// The same on a worker: a hash takes a quarter of a second, which the
// screen spends drawing its spinner instead of standing still.
QFuture<QByteArray> hashPasswordAside(const QString &password, const QByteArray &salt, int iterations)
{
    // The lambda holds its own copies of the password and salt, since the worker may still be
    // running after the caller's variables are gone.
    return Worker::run([password, salt, iterations] { return hashPassword(password, salt, iterations); });
}

// The salt an unknown address is hashed with, so that it costs what a
// known one costs.
const QByteArray &dummySalt()
{
    // Made once on first use and kept for the life of the process. The hash computed from it is
    // thrown away, so its value need not survive a restart.
    static const QByteArray salt = randomBytes(16);
    return salt;
}

// The database keeps only this digest of a session secret or link code, while the secret itself
// stays in the session file or the mail. There is no salt, so the same secret gives the same 64
// hex digits and a row can be found by a plain comparison.
QString secretHash(const QByteArray &secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex());
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}


// A mail's date (RFC 5322): English day and month names, and the offset
// from UTC in digits ("+0500"), never a zone's abbreviation.
QByteArray mailDate(const QDateTime &moment)
{
    const int offsetMinutes = moment.offsetFromUtc() / 60;
    // The sign is taken off before the split into hours and minutes, or both parts would carry it.
    // An offset of -210 minutes gives 210, then 3 and 30, and so "-0330"; 300 minutes gives
    // "+0500".
    const int away = std::abs(offsetMinutes);
    const QByteArray offset =
        QByteArray(1, offsetMinutes < 0 ? '-' : '+') + QByteArray::number(away / 60).rightJustified(2, '0')
        + QByteArray::number(away % 60).rightJustified(2, '0');
    return QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toUtf8() + offset;
}

// System time for the created_at and updated_at columns of users. Ages that decide something are
// measured with clockMs instead, and the two must not be mixed in one comparison, since the app's
// clock may differ from the system's.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
// Moments the rules depend on (sign-in age, mail limit) follow the app's clock.
qint64 clockMs() { return Clock::instance().now().toMSecsSinceEpoch(); }

// The audience an identity token is checked against is this app's own identifier at that provider.
// Any other provider id gives an empty string.
QString audienceOf(const QString &providerId)
{
    if (providerId == QLatin1String("google.com"))
        return QString::fromUtf8(BuildSettings::googleClientId);
    if (providerId == QLatin1String("apple.com"))
        return QString::fromUtf8(BuildSettings::bundleId);
    return {};
}

// Deletes every session of the account; false when the statement failed.
bool endSessionsOf(const QSqlDatabase &database, const QString &uid)
{
    // Takes the caller's connection so that the delete belongs to the transaction open on it and
    // is undone with it.
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM sessions WHERE uid = ?"));
    query.addBindValue(uid);
    return query.exec();
}

// Marks the account's unused links of a kind (every kind when empty) used.
bool voidLinksOf(const QSqlDatabase &database, const QString &uid, const QString &kind = {})
{
    QSqlQuery query(database);
    // The two statements differ in their number of placeholders, so the kind is bound only when
    // there is one. Used codes keep their row and are skipped by the used = 0 test in
    // applyActionLink.
    query.prepare(kind.isEmpty() ? QStringLiteral("UPDATE action_codes SET used = 1 WHERE uid = ? AND used = 0")
                                 : QStringLiteral("UPDATE action_codes SET used = 1 WHERE uid = ? AND used = 0 AND kind = ?"));
    query.addBindValue(uid);
    if (!kind.isEmpty())
        query.addBindValue(kind);
    return query.exec();
}

// Compact form such as ["password","google.com"], the same shape as the literal '["password"]'
// that the SQL statements for password accounts write directly.
QString providersJson(const QStringList &providers)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(providers)).toJson(QJsonDocument::Compact));
}
} // namespace

// Restoring reads the database, so the backend should be open before this object is built; if the
// session cannot be looked up, the user starts signed out. No signal is sent from here, since
// nobody can be connected yet.
EmbeddedCloudAuth::EmbeddedCloudAuth(QObject *parent) : CloudAuth(parent) { restoreSession(); }

QSqlDatabase EmbeddedCloudAuth::db() const { return CloudBackend::instance().database(); }

QString EmbeddedCloudAuth::sessionFilePath()
{
    return AppDirectories::instance().supportDir() + QLatin1Char('/') + QLatin1String(kSessionFileName);
}

// Returns nothing both when the account is gone and when the query fails, so callers cannot tell
// the two apart. The result is a snapshot: m_user stays as it was until a caller assigns a fresh
// one.
std::optional<CloudUser> EmbeddedCloudAuth::loadUser(const QString &uid) const
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "SELECT email, email_verified, is_anonymous, providers, display_name, photo_url FROM users WHERE uid = ?"));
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
    user.displayName = query.value(4).toString();
    user.photoUrl = query.value(5).toString();
    // The sign-in time belongs to the session, not to the account, so it is read through
    // m_secretHash. That member must be set before this call, or lastSignIn stays invalid and
    // deleteCurrentUser asks a registered user to sign in again.
    if (!m_secretHash.isEmpty()) {
        QSqlQuery session(db());
        session.prepare(QStringLiteral("SELECT created_at FROM sessions WHERE secret_hash = ?"));
        session.addBindValue(m_secretHash);
        if (session.exec() && session.next())
            user.lastSignIn = QDateTime::fromMSecsSinceEpoch(session.value(0).toLongLong(), Qt::UTC);
    }
    return user;
}

QString EmbeddedCloudAuth::sessionBackupPath() { return sessionFilePath() + QStringLiteral(".bak"); }

// Tells a file that is absent (nobody signed in) from one that is there but useless, because
// restoreSession treats them differently. Nothing is checked against the database here; that is
// left to resume.
EmbeddedCloudAuth::SavedSession EmbeddedCloudAuth::readSessionFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {SavedSession::Missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {SavedSession::Damaged, {}, {}};
    // Text that is not JSON parses to an empty object, so it ends up with an empty uid and counts
    // as damaged, like a file that lacks either field.
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    const QString uid = saved.value(QStringLiteral("uid")).toString();
    const QByteArray secret = QByteArray::fromBase64(saved.value(QStringLiteral("secret")).toString().toLatin1());
    if (uid.isEmpty() || secret.isEmpty())
        return {SavedSession::Damaged, {}, {}};
    return {SavedSession::Readable, uid, secret};
}

// Takes up a saved session only if the database still has a row for this secret and this uid
// together. Sends no signal.
bool EmbeddedCloudAuth::resume(const QString &uid, const QByteArray &secret)
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT 1 FROM sessions WHERE secret_hash = ? AND uid = ?"));
    query.addBindValue(secretHash(secret));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return false; // signed out or deleted elsewhere
    // Set before loadUser, which needs it to find the sign-in time. It is cleared again when the
    // account cannot be loaded, so that no secret is held without a user.
    m_secretHash = secretHash(secret);
    m_user = loadUser(uid);
    if (!m_user)
        m_secretHash.clear();
    return m_user.has_value();
}

void EmbeddedCloudAuth::restoreSession()
{
    const SavedSession saved = readSessionFile(sessionFilePath());
    // A readable file is final: if the backend no longer knows its session, the user is signed out
    // and the copy is not tried, since startSession writes the same secret to both files.
    if (saved.state == SavedSession::Readable) {
        resume(saved.uid, saved.secret);
        return;
    }
    const SavedSession backup = readSessionFile(sessionBackupPath());
    // Signed out: neither file is there.
    if (saved.state == SavedSession::Missing && backup.state == SavedSession::Missing)
        return;
    // The file is damaged (or gone while its copy stayed): it is kept
    // beside, never read again, and the copy written with it brings the
    // same user back when the backend still knows that session.
    QString setAside;
    if (saved.state == SavedSession::Damaged) {
        setAside = sessionFilePath() + QStringLiteral(".damaged-")
                   + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        // The rename does not replace an existing file, so it fails if one was already set aside
        // in the same second. The damaged file is then deleted, as leaving it in place would bring
        // the same trouble at the next launch.
        if (!QFile::rename(sessionFilePath(), setAside)) {
            setAside.clear();
            QFile::remove(sessionFilePath());
        }
    }
    if (backup.state == SavedSession::Readable && resume(backup.uid, backup.secret)) {
        QString error;
        // The bytes of the copy are written back unchanged, so both files again hold the same
        // session. A failed write is only logged, because the user is already signed in for this
        // run.
        QFile file(sessionBackupPath());
        if (!file.open(QIODevice::ReadOnly)
            || !AtomicFile::write(sessionFilePath(), file.readAll(), &error, AtomicFile::Access::Private))
            qCWarning(lcCloud).noquote() << "CloudAuth: session not saved:" << error;
        if (saved.state == SavedSession::Missing)
            qCWarning(lcCloud).noquote() << "CloudAuth: session file missing; restored from its copy";
        else
            qCWarning(lcCloud).noquote().nospace() << "CloudAuth: session file damaged, set aside as " << setAside
                                           << "; restored from its copy";
        return;
    }
    // The copy cannot bring anyone back: it goes, so the next launch starts
    // signed out without this notice again.
    QFile::remove(sessionBackupPath());
    // Set only when the sign-in was really lost, not when the copy brought the user back.
    m_sessionSetAside = true;
    qCWarning(lcCloud).noquote().nospace() << "CloudAuth: session file damaged, set aside as " << setAside << "; signed out";
}

// The common last step of signing in: drops the session before it, records a new one, saves it to
// disk and announces it. The uid must be the caller's own copy and not m_user->uid, because
// endSession resets m_user while the reference is still needed. Any open transaction must be
// finished first.
CloudAuthResult EmbeddedCloudAuth::startSession(const QString &uid)
{
    endSession();
    const QByteArray secret = randomBytes(32);
    QSqlQuery query(db());
    query.prepare(QStringLiteral("INSERT INTO sessions (secret_hash, uid, created_at) VALUES (?, ?, ?)"));
    query.addBindValue(secretHash(secret));
    query.addBindValue(uid);
    // The app's clock, because deleteCurrentUser later compares this moment with clockMs to judge
    // how recent the sign-in is.
    query.addBindValue(clockMs());
    if (!query.exec())
        return {std::nullopt, QStringLiteral("internal-error")};

    // A session that cannot be saved is still good for this run; it just will not survive a
    // restart. The copy is tried only after the main file was written.
    QString error;
    const QByteArray session = QJsonDocument(QJsonObject{{QStringLiteral("uid"), uid},
                                                         {QStringLiteral("secret"), QString::fromLatin1(secret.toBase64())}})
                                   .toJson(QJsonDocument::Compact);
    // A copy beside it brings the session back should the file be damaged.
    if (!AtomicFile::write(sessionFilePath(), session, &error, AtomicFile::Access::Private)
        || !AtomicFile::write(sessionBackupPath(), session, &error, AtomicFile::Access::Private))
        qCWarning(lcCloud).noquote() << "CloudAuth: session not saved:" << error;
    // The order matters: loadUser reads the sign-in time through the hash set here.
    m_secretHash = secretHash(secret);
    m_user = loadUser(uid);
    // Slots connected directly run before the caller of the sign-in gets its result, so m_user
    // must already be complete at this point.
    emit signInStateChanged();
    return {m_user, {}};
}

// Forgets the session in the database, on disk and in memory. It sends no signal; callers that end
// in a signed-out state send signInStateChanged themselves, while startSession sends one for the
// whole switch. Calling it with nobody signed in does no harm.
void EmbeddedCloudAuth::endSession()
{
    // With an empty hash there is no row to delete. deleteCurrentUser relies on this by clearing
    // the hash after it has removed the rows itself.
    if (!m_secretHash.isEmpty()) {
        QSqlQuery query(db());
        query.prepare(QStringLiteral("DELETE FROM sessions WHERE secret_hash = ?"));
        query.addBindValue(m_secretHash);
        query.exec();
    }
    QFile::remove(sessionFilePath());
    QFile::remove(sessionBackupPath());
    m_secretHash.clear();
    m_user.reset();
}

QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::signInAnonymously()
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    // Asking again as an anonymous user returns the same account and sends no signal, so repeated
    // calls do not pile up empty accounts.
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

// The texts are taken by value because a coroutine's reference parameters may dangle once it is
// suspended. Cheap checks come first, so a bad address or a short password is refused before any
// hashing is paid for.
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
    // The object can be destroyed while the worker hashes. The coroutine's own variables survive
    // that, but members do not, so self is tested before anything of this object is touched again.
    QPointer<EmbeddedCloudAuth> self(this);
    QFuture<QByteArray> hashing = hashPasswordAside(password, salt, kPbkdf2Iterations);
    const QByteArray hash = co_await hashing;
    if (!self)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("cancelled")};
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    // The query is built after the wait, so no statement stays open while the coroutine is
    // suspended.
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "INSERT INTO users (uid, email, password_salt, password_hash, hash_algorithm, password_iterations,"
        " is_anonymous, providers, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, '[\"password\"]', ?, ?)"));
    query.addBindValue(uid);
    query.addBindValue(email);
    query.addBindValue(salt);
    query.addBindValue(hash);
    query.addBindValue(kAlgorithm);
    query.addBindValue(kPbkdf2Iterations);
    query.addBindValue(nowMs());
    query.addBindValue(nowMs());
    // The address is not looked up beforehand; the INSERT decides, and its failure is reported as
    // an address already taken.
    if (!query.exec())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("email-already-in-use")};
    co_return startSession(uid);
}

// Looks up the account, hashes the given password with the stored salt and count, compares, then
// checks that the stored hash is still the same before starting a session. Accounts without a
// password of this algorithm are not found and count as unknown.
QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::signInWithEmail(QString email, QString password)
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "SELECT uid, password_salt, password_hash, password_iterations FROM users WHERE email = ? AND hash_algorithm = ?"));
    query.addBindValue(email.trimmed().toLower());
    query.addBindValue(kAlgorithm);
    // An unknown address and a wrong password answer alike, and take the
    // same work: an unknown address is hashed against a stand-in.
    const CloudAuthResult refused{std::nullopt, QStringLiteral("invalid-credential")};
    const CloudAuthResult gone{std::nullopt, QStringLiteral("cancelled")};
    QPointer<EmbeddedCloudAuth> self(this);
    if (!query.exec() || !query.next()) {
        QFuture<QByteArray> hashing = hashPasswordAside(password, dummySalt(), kPbkdf2Iterations);
        co_await hashing;
        co_return self ? refused : gone;
    }
    const QString uid = query.value(0).toString();
    const int iterations = query.value(3).toInt();
    const QByteArray salt = query.value(1).toByteArray();
    const QByteArray stored = query.value(2).toByteArray();
    // An open read would hold an old view of the file into the writes below.
    query.finish();
    // A row with no usable count (NULL reads as 0) is still hashed with the default number of
    // rounds, so its refusal takes real work too. The test after the wait then refuses it whatever
    // the hash.
    const int rounds = iterations < 1 ? kPbkdf2Iterations : iterations;
    QFuture<QByteArray> hashing = hashPasswordAside(password, salt, rounds);
    const QByteArray hash = co_await hashing;
    if (!self)
        co_return gone;
    // The hash was made with the count stored in the row, so passwords saved under another count
    // than today's still match.
    if (iterations < 1 || !constantTimeEquals(hash, stored))
        co_return refused;
    // The password may have changed (or the account gone) while it was
    // hashed: the session is started only for the hash still stored.
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    // Two sign-ins may overlap with a password reset: if the reset commits during the wait, the
    // old password matched only the old hash, and this second read turns it away.
    QSqlQuery again(db());
    again.prepare(QStringLiteral("SELECT password_hash FROM users WHERE uid = ? AND hash_algorithm = ?"));
    again.addBindValue(uid);
    again.addBindValue(kAlgorithm);
    if (!again.exec() || !again.next() || !constantTimeEquals(again.value(0).toByteArray(), stored))
        co_return refused;
    again.finish();
    co_return startSession(uid);
}

// Turns the anonymous account into a password account in place. The uid stays, and so do the
// session and its sign-in time; only the user's data is loaded anew.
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
    // Copied before the wait, so that the check afterwards can tell whether the same user is still
    // signed in. Without it the address could be attached to an account that signed in meanwhile.
    const QString uid = m_user->uid;
    QPointer<EmbeddedCloudAuth> self(this);
    QFuture<QByteArray> hashing = hashPasswordAside(password, salt, kPbkdf2Iterations);
    const QByteArray hash = co_await hashing;
    if (!self)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("cancelled")};
    // Signed out or switched while the password was hashed.
    if (!m_user || m_user->uid != uid || !m_user->anonymous)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("no-current-user")};
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "UPDATE users SET email = ?, password_salt = ?, password_hash = ?, hash_algorithm = ?,"
        " password_iterations = ?, is_anonymous = 0, providers = '[\"password\"]', updated_at = ? WHERE uid = ?"));
    query.addBindValue(email);
    query.addBindValue(salt);
    query.addBindValue(hash);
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

// Removes the account and the rows that carry its uid, then ends the session. It returns an empty
// text on success, as the other methods with a QString result do.
QCoro::Task<QString> EmbeddedCloudAuth::deleteCurrentUser()
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    // Loaded afresh, so the checks below use what the database says now and not an old snapshot.
    // No user here means the account went away elsewhere, and the local session follows it.
    m_user = loadUser(m_user->uid);
    if (!m_user) {
        endSession();
        emit signInStateChanged();
        co_return QStringLiteral("user-token-expired");
    }
    // Anonymous users have nothing to sign in again with.
    if (!m_user->anonymous
        && (!m_user->lastSignIn.isValid()
            || m_user->lastSignIn.msecsTo(QDateTime::fromMSecsSinceEpoch(clockMs(), Qt::UTC))
                   > qint64(kRecentLoginSeconds) * 1000))
        co_return QStringLiteral("requires-recent-login");
    const QString uid = m_user->uid;
    QSqlDatabase database = db();
    // All four deletes stand or fall together. Once one fails, the ok && guard skips the rest and
    // the rollback restores those already done. The users row goes last, after the rows that refer
    // to it.
    CloudBackend::instance().beginWrite();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM sessions WHERE uid = ?"));
    query.addBindValue(uid);
    bool ok = query.exec();
    query.prepare(QStringLiteral("DELETE FROM idp_links WHERE uid = ?"));
    query.addBindValue(uid);
    ok = ok && query.exec();
    query.prepare(QStringLiteral("DELETE FROM action_codes WHERE uid = ?"));
    query.addBindValue(uid);
    ok = ok && query.exec();
    query.prepare(QStringLiteral("DELETE FROM users WHERE uid = ?"));
    query.addBindValue(uid);
    ok = ok && query.exec();
    if (!ok || !database.commit()) {
        database.rollback();
        co_return QStringLiteral("internal-error");
    }
    // The session rows went with the transaction, so the empty hash makes endSession skip its own
    // delete and only remove the files and m_user.
    m_secretHash.clear();
    endSession();
    emit signInStateChanged();
    co_return QString();
}

QString EmbeddedCloudAuth::outboxPath() { return AppDirectories::instance().root() + QStringLiteral("/outbox"); }

// Writes the mail with a one-time link to outbox/, within the hourly limit
// of the address. Empty on success, else the error code.
QString EmbeddedCloudAuth::mailLink(const QString &uid, const QString &email, const QString &kind)
{
    // One reading of the clock serves the hourly limit, the age of the code and the file name, so
    // they agree with each other.
    const qint64 now = clockMs();
    QSqlQuery count(db());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM sent_mails WHERE email = ? AND sent_at > ?"));
    count.addBindValue(email);
    // A sliding window of 3,600,000 ms. The comparison is strict, so a mail sent exactly an hour
    // ago no longer counts.
    count.addBindValue(now - 3600 * 1000);
    if (!count.exec() || !count.next())
        return QStringLiteral("internal-error");
    if (count.value(0).toInt() >= kMailsPerHour)
        return QStringLiteral("too-many-requests");

    // 24 random bytes make exactly 32 characters. The URL form uses "-" and "_" in place of "+"
    // and "/", so the code passes through the link's query unchanged and hashes to the same value
    // when it comes back.
    const QByteArray code = randomBytes(24).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The code is recorded before the mail is written, so a link that reaches the outbox has its
    // row. Only the hash is stored; the code itself appears in the mail.
    QSqlQuery insert(db());
    insert.prepare(QStringLiteral("INSERT INTO action_codes (code_hash, uid, email, kind, created_at) VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(secretHash(code));
    insert.addBindValue(uid);
    insert.addBindValue(email);
    insert.addBindValue(kind);
    insert.addBindValue(now);
    if (!insert.exec())
        return QStringLiteral("internal-error");
    insert.prepare(QStringLiteral("INSERT INTO sent_mails (email, sent_at) VALUES (?, ?)"));
    insert.addBindValue(email);
    insert.addBindValue(now);
    insert.exec();

    QUrl link;
    link.setScheme(QString::fromLatin1(kLinkScheme));
    link.setHost(QStringLiteral("action"));
    link.setQuery(QUrlQuery{{QStringLiteral("mode"), kind}, {QStringLiteral("oobCode"), QString::fromLatin1(code)}});
    const bool verify = kind == QLatin1String("verifyEmail");
    const QByteArray subject = verify ? "Verify your email for Sumavel" : "Reset your password for Sumavel";
    const QByteArray body = verify ? "Follow this link to verify your email address.\r\n\r\n"
                                   : "Follow this link to reset your Sumavel password for your "
                                         + email.toUtf8() + " account.\r\n\r\n";
    QByteArray eml;
    eml += "From: noreply@sumavel.app\r\n";
    eml += "To: " + email.toUtf8() + "\r\n";
    eml += "Subject: " + subject + "\r\n";
    eml += "Date: " + mailDate(Clock::instance().now()) + "\r\n";
    // The second line break ends the headers; without the empty line the text would be read as
    // more headers.
    eml += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    eml += body + link.toEncoded() + "\r\n\r\nIf you didn't ask for this, you can ignore this email.\r\n";
    // The time in milliseconds and six characters of the code keep two mails of the same kind
    // apart, even when written in the same millisecond.
    const QString path = outboxPath() + QStringLiteral("/auth-") + QString::fromLatin1(kind.toLatin1()) + QLatin1Char('-')
                         + QString::number(now) + QLatin1Char('-') + QString::fromLatin1(code.left(6)) + QStringLiteral(".eml");
    QString error;
    if (!AtomicFile::write(path, eml, &error)) {
        qCWarning(lcCloud).noquote() << "CloudAuth: mail not written:" << error;
        return QStringLiteral("internal-error");
    }
    return {};
}

QCoro::Task<QString> EmbeddedCloudAuth::sendEmailVerification()
{
    if (!m_user || m_user->email.isEmpty())
        co_return QStringLiteral("no-current-user");
    // The signed-in state in memory may be out of date, so it is confirmed before a mail goes out
    // in the user's name.
    if (confirmedUid().isEmpty())
        co_return QStringLiteral("user-token-expired");
    co_return mailLink(m_user->uid, m_user->email, QStringLiteral("verifyEmail"));
}

QCoro::Task<QString> EmbeddedCloudAuth::sendPasswordResetEmail(QString email)
{
    if (!CloudBackend::instance().isReady())
        co_return QStringLiteral("app-not-initialized");
    email = email.trimmed().toLower();
    if (!validEmail(email))
        co_return QStringLiteral("invalid-email");
    QSqlQuery query(db());
    // An account that signs in only through a provider has no hash_algorithm and is not found, so
    // it gets no reset mail, and the answer is the same as for an unknown address.
    query.prepare(QStringLiteral("SELECT uid FROM users WHERE email = ? AND hash_algorithm = ?"));
    query.addBindValue(email);
    query.addBindValue(kAlgorithm);
    // An unknown address is not told apart from a known one.
    if (!query.exec() || !query.next())
        co_return QString();
    co_return mailLink(query.value(0).toString(), email, QStringLiteral("resetPassword"));
}

// Checks only the form of a link, not its code, so it can be asked before a new password is
// requested. An empty text means the link is not one of ours or has an unknown mode.
QString EmbeddedCloudAuth::actionLinkMode(const QUrl &link)
{
    if (link.scheme() != QLatin1String(kLinkScheme) || link.host() != QLatin1String("action"))
        return {};
    const QString mode = QUrlQuery(link).queryItemValue(QStringLiteral("mode"));
    return mode == QLatin1String("verifyEmail") || mode == QLatin1String("resetPassword") ? mode : QString();
}

// Uses up a mailed code and applies its effect in one transaction. The new password is checked
// before the code is touched, so after missing-password or weak-password the same link can be
// tried again. m_user is left alone: a running session of the account learns of the change through
// reload or confirmedCaller.
QString EmbeddedCloudAuth::applyActionLink(const QUrl &link, const QString &newPassword)
{
    const QString mode = actionLinkMode(link);
    const QByteArray code = QUrlQuery(link).queryItemValue(QStringLiteral("oobCode")).toLatin1();
    if (mode.isEmpty() || code.isEmpty() || !CloudBackend::instance().isReady())
        return QStringLiteral("invalid-action-code");
    const bool reset = mode == QLatin1String("resetPassword");
    if (reset && newPassword.isEmpty())
        return QStringLiteral("missing-password");
    if (reset && newPassword.size() < kMinimumPasswordLength)
        return QStringLiteral("weak-password");
    QSqlDatabase database = CloudBackend::instance().database();
    QSqlQuery query(database);
    query.prepare(QStringLiteral(
        "SELECT uid, email, created_at FROM action_codes WHERE code_hash = ? AND kind = ? AND used = 0"));
    // The kind is matched as well as the code, so changing the mode in a verification link does
    // not turn it into a password reset.
    query.addBindValue(secretHash(code));
    query.addBindValue(mode);
    if (!query.exec() || !query.next())
        return QStringLiteral("invalid-action-code");
    const QString uid = query.value(0).toString();
    const QString email = query.value(1).toString();
    const qint64 createdAt = query.value(2).toLongLong();
    query.finish();
    // Measured in milliseconds, while the lifetimes are in seconds. A code made at 1,000,000 and
    // opened at 1,060,000 is 60,000 old, which a lifetime of 60 seconds still allows because the
    // comparison is strict.
    const qint64 age = clockMs() - createdAt;
    if (age > (reset ? kResetLinkLifetimeSeconds : kVerificationLinkLifetimeSeconds) * 1000)
        return QStringLiteral("expired-action-code");
    CloudBackend::instance().beginWrite();
    QSqlQuery write(database);
    write.prepare(QStringLiteral("UPDATE action_codes SET used = 1 WHERE code_hash = ?"));
    write.addBindValue(secretHash(code));
    bool ok = write.exec();
    // Both branches leave the same last three placeholders open (updated_at, uid, email), which
    // are bound once below. Placeholders are filled by position, so the order of the calls must
    // follow the SQL.
    if (reset) {
        const QByteArray salt = randomBytes(16);
        write.prepare(QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, hash_algorithm = ?,"
                                     " password_iterations = ?, updated_at = ? WHERE uid = ? AND email = ?"));
        write.addBindValue(salt);
        write.addBindValue(hashPassword(newPassword, salt, kPbkdf2Iterations));
        write.addBindValue(kAlgorithm);
        write.addBindValue(kPbkdf2Iterations);
    } else {
        write.prepare(QStringLiteral("UPDATE users SET email_verified = 1, updated_at = ? WHERE uid = ? AND email = ?"));
    }
    write.addBindValue(nowMs());
    write.addBindValue(uid);
    write.addBindValue(email);
    // The address the mail went to must still be the account's. If it has changed or the account
    // is gone, no row matches, and the rollback also takes back the mark on the code.
    ok = ok && write.exec() && write.numRowsAffected() == 1;
    if (reset) {
        // A new password ends every session of the account and voids every
        // reset link mailed before it.
        ok = ok && endSessionsOf(database, uid) && voidLinksOf(database, uid, QStringLiteral("resetPassword"));
    }
    if (!ok || !database.commit()) {
        database.rollback();
        return QStringLiteral("invalid-action-code");
    }
    return {};
}

// Counts since the process started, including the hashes made for unknown addresses.
quint64 EmbeddedCloudAuth::passwordHashCount() { return s_passwordHashes; }

// Brings m_user up to date and signs out if the account or the session is gone. New profile data
// alone sends no signal, and with nobody signed in there is nothing to do, which counts as
// success.
QCoro::Task<QString> EmbeddedCloudAuth::reload()
{
    if (!m_user)
        co_return QString();
    const std::optional<CloudUser> fresh = loadUser(m_user->uid);
    if (!fresh) {
        endSession();
        emit signInStateChanged();
        co_return QStringLiteral("user-not-found");
    }
    // A session ended elsewhere (a new password, a provider taking the
    // account over) signs this one out.
    QSqlQuery session(db());
    session.prepare(QStringLiteral("SELECT 1 FROM sessions WHERE secret_hash = ? AND uid = ?"));
    session.addBindValue(m_secretHash);
    session.addBindValue(m_user->uid);
    // Only a query that ran and found no row ends the session. When the database cannot be read
    // the user stays signed in, whereas confirmedCaller gives no caller at all in that case.
    if (session.exec() && !session.next()) {
        endSession();
        emit signInStateChanged();
        co_return QStringLiteral("user-token-expired");
    }
    m_user = fresh;
    co_return QString();
}

// Answers who is acting, from the database and not from memory, so a session ended elsewhere loses
// its rights at the next call. An empty caller means nobody. It may sign the user out on the way,
// so m_user must be tested again after an empty answer.
CloudCaller EmbeddedCloudAuth::confirmedCaller()
{
    if (!m_user)
        return {};
    if (!CloudBackend::instance().isReady())
        return {};
    QSqlQuery session(db());
    // The LEFT JOIN still gives a row when the session exists but its account does not.
    // is_anonymous is then NULL, and the caller is returned without signedUp.
    session.prepare(QStringLiteral("SELECT u.is_anonymous, u.email_verified, u.providers FROM sessions s"
                                   " LEFT JOIN users u ON u.uid = s.uid WHERE s.secret_hash = ? AND s.uid = ?"));
    session.addBindValue(m_secretHash);
    session.addBindValue(m_user->uid);
    if (!session.exec())
        return {}; // unreadable: nothing is done in the user's name
    if (session.next()) {
        CloudCaller caller{m_user->uid, false};
        if (!session.value(0).isNull() && session.value(0).toInt() == 0) {
            // A registered user counts as signed up with a verified address or with any provider
            // besides the password. ["password"] with an unverified address gives false, and
            // ["password","google.com"] gives true.
            const QJsonArray providers = QJsonDocument::fromJson(session.value(2).toByteArray()).array();
            const bool provider = std::any_of(providers.begin(), providers.end(), [](const QJsonValue &id) {
                return id.toString() != QLatin1String("password");
            });
            caller.signedUp = session.value(1).toInt() != 0 || provider;
        }
        return caller;
    }
    // Closes the read before endSession writes to the same table.
    session.finish();
    qCWarning(lcCloud).noquote() << "CloudAuth: the session ended elsewhere; signed out";
    endSession();
    // Sent from the event loop, so slots do not run in the middle of the operation that asked for
    // the caller. With this object as context, the call is dropped if it is destroyed first.
    QTimer::singleShot(0, this, [this] { emit signInStateChanged(); });
    return {};
}

QCoro::Task<QString> EmbeddedCloudAuth::updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl)
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    if (confirmedUid().isEmpty())
        co_return QStringLiteral("user-token-expired");
    // Only the given fields change; an empty text clears one (a null
    // QString would be bound as SQL NULL, so texts are bound non-null).
    QStringList sets;
    // Filled in step with sets, since placeholders are bound by position. With only a name given,
    // the statement becomes SET display_name = ?, updated_at = ? WHERE uid = ?, and the three
    // values follow in that order. The column names are fixed texts; what the user typed is only
    // ever bound.
    QVariantList values;
    if (displayName) {
        sets.append(QStringLiteral("display_name = ?"));
        values.append(QString(QLatin1String("") + *displayName));
    }
    if (photoUrl) {
        sets.append(QStringLiteral("photo_url = ?"));
        values.append(QString(QLatin1String("") + *photoUrl));
    }
    sets.append(QStringLiteral("updated_at = ?"));
    values.append(nowMs());
    values.append(m_user->uid);
    QSqlQuery query(db());
    query.prepare(QStringLiteral("UPDATE users SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE uid = ?"));
    for (const QVariant &value : values)
        query.addBindValue(value);
    // An UPDATE that matches no row still succeeds as a statement, so the row count is what shows
    // that the account is gone.
    if (!query.exec() || query.numRowsAffected() != 1)
        co_return QStringLiteral("user-not-found");
    m_user = loadUser(m_user->uid);
    co_return QString();
}

QCoro::Task<QString> EmbeddedCloudAuth::unlink(QString providerId)
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    if (confirmedUid().isEmpty())
        co_return QStringLiteral("user-token-expired");
    if (!m_user->providerIds.contains(providerId))
        co_return QStringLiteral("no-such-provider");
    QStringList providers = m_user->providerIds;
    providers.removeAll(providerId);
    QSqlDatabase database = db();
    // The provider list in users and the rows of idp_links describe the same thing and must change
    // together. If the link row stayed, signInWithIdp would still find the account by its subject.
    CloudBackend::instance().beginWrite();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE users SET providers = ?, updated_at = ? WHERE uid = ?"));
    query.addBindValue(providersJson(providers));
    query.addBindValue(nowMs());
    query.addBindValue(m_user->uid);
    bool ok = query.exec();
    query.prepare(QStringLiteral("DELETE FROM idp_links WHERE uid = ? AND provider = ?"));
    query.addBindValue(m_user->uid);
    query.addBindValue(providerId);
    ok = ok && query.exec();
    if (!ok || !database.commit()) {
        database.rollback();
        co_return QStringLiteral("internal-error");
    }
    m_user = loadUser(m_user->uid);
    emit signInStateChanged();
    co_return QString();
}

// Signs in with a provider's token in one of three ways: a known provider and subject go straight
// to their account, a known address gets the provider added, and otherwise a new account is made.
// The last two also record the link, so the next sign-in takes the first way.
QCoro::Task<CloudAuthResult> EmbeddedCloudAuth::signInWithIdp(QString providerId, QString idToken)
{
    if (!CloudBackend::instance().isReady())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("app-not-initialized")};
    QString reason;
    // The app's clock is used here too, so the token's times are judged by the same clock as
    // sign-in ages. The reason for a refusal goes to the log, while the caller gets only
    // invalid-credential.
    const std::optional<IdpClaims> claims =
        IdpToken::verify(idToken, audienceOf(providerId), Clock::instance().now().toUTC(), &reason);
    if (!claims) {
        qCWarning(lcCloud).noquote() << "CloudAuth:" << providerId << "token refused:" << reason;
        co_return CloudAuthResult{std::nullopt, QStringLiteral("invalid-credential")};
    }
    const QString email = claims->email.trimmed().toLower();
    QSqlQuery query(db());
    // The provider's subject identifies the person, not the address, so someone who changes the
    // address at the provider still reaches the same account.
    query.prepare(QStringLiteral("SELECT uid FROM idp_links WHERE provider = ? AND subject = ?"));
    query.addBindValue(providerId);
    query.addBindValue(claims->subject);
    QString uid;
    if (query.exec() && query.next())
        uid = query.value(0).toString();
    query.finish();
    bool isNew = false;
    QSqlDatabase database = db();
    if (uid.isEmpty()) {
        CloudBackend::instance().beginWrite();
        bool ok = true;
        // One account per address: the provider joins an account that has it.
        QSqlQuery existing(database);
        existing.prepare(QStringLiteral("SELECT uid, providers, email_verified, password_hash FROM users WHERE email = ?"));
        existing.addBindValue(email);
        // A token without an address skips the lookup, so it cannot be joined to another account
        // by an empty text.
        if (!email.isEmpty() && existing.exec() && existing.next()) {
            uid = existing.value(0).toString();
            QStringList providers;
            for (const QJsonValue &id : QJsonDocument::fromJson(existing.value(1).toByteArray()).array())
                providers.append(id.toString());
            // Whoever registered the address without proving it keeps
            // nothing: the password goes, with every session and mailed
            // link of the account, and the provider's owner takes it over.
            const bool unproven = existing.value(2).toInt() == 0
                && (providers.contains(QStringLiteral("password")) || !existing.value(3).isNull());
            // Closed before the writes below, once everything needed has been copied out of the
            // row.
            existing.finish();
            if (unproven)
                providers.removeAll(QStringLiteral("password"));
            if (!providers.contains(providerId))
                providers.append(providerId);
            QSqlQuery update(database);
            // With ["password"] and an unverified address, a google.com sign-in leaves
            // ["google.com"] and no password. With a verified address it leaves
            // ["password","google.com"], and the password keeps working.
            update.prepare(unproven ? QStringLiteral("UPDATE users SET providers = ?, email_verified = 1, updated_at = ?,"
                                                     " password_salt = NULL, password_hash = NULL, hash_algorithm = NULL,"
                                                     " password_iterations = NULL WHERE uid = ?")
                                    : QStringLiteral("UPDATE users SET providers = ?, email_verified = 1, updated_at = ? WHERE uid = ?"));
            update.addBindValue(providersJson(providers));
            update.addBindValue(nowMs());
            update.addBindValue(uid);
            ok = update.exec();
            if (unproven) {
                // All kinds of links are voided, not just resets, and other sessions of the
                // account end at their next check. This is part of the same transaction, so a
                // failure also brings the old password back.
                ok = ok && endSessionsOf(database, uid) && voidLinksOf(database, uid);
                qCInfo(lcCloud).noquote() << "CloudAuth: an unverified password account was taken over by" << providerId
                                  << "- its password and sessions are gone";
            }
        } else {
            uid = newUid();
            isNew = true;
            QSqlQuery insert(database);
            insert.prepare(QStringLiteral(
                "INSERT INTO users (uid, email, display_name, photo_url, email_verified, is_anonymous, providers,"
                " created_at, updated_at) VALUES (?, ?, ?, ?, 1, 0, ?, ?, ?)"));
            insert.addBindValue(uid);
            // An absent text is stored as NULL and not as empty text, so accounts without an
            // address do not share the value "".
            insert.addBindValue(email.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(email));
            insert.addBindValue(claims->name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(claims->name));
            insert.addBindValue(claims->picture.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(claims->picture));
            insert.addBindValue(providersJson({providerId}));
            insert.addBindValue(nowMs());
            insert.addBindValue(nowMs());
            ok = insert.exec();
        }
        // Added for the joined and for the new account alike. If it fails, the rollback also
        // removes the new user, so no account is left that its provider cannot find.
        QSqlQuery link(database);
        link.prepare(QStringLiteral("INSERT INTO idp_links (provider, subject, uid) VALUES (?, ?, ?)"));
        link.addBindValue(providerId);
        link.addBindValue(claims->subject);
        link.addBindValue(uid);
        ok = ok && link.exec();
        if (!ok || !database.commit()) {
            database.rollback();
            co_return CloudAuthResult{std::nullopt, QStringLiteral("internal-error")};
        }
    }
    // Runs after the commit, because it ends the session before it and writes its own row, neither
    // of which should hang on this transaction.
    CloudAuthResult result = startSession(uid);
    result.isNewUser = isNew && result.ok();
    co_return result;
}
