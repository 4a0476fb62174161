#include "cloud_backend.h"
#include "base/log_categories.h"

#include "cloud_value.h"
#include "platform/app_directories.h"
#include "base/atomic_file.h"
#include <QDebug>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMetaMethod>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {
QString connectionName() { return QString::fromLatin1(CloudBackend::kConnectionName); }

QString &storePathOverride()
{
    static QString path;
    return path;
}

// Statements that set the file up. They carry no outside values.
const char *const kSchema[] = {
    // Accounts. Anonymous users have no e-mail and no password; the password
    // of an e-mail account is stored only as a salted PBKDF2 hash with its
    // iteration count.
    "CREATE TABLE IF NOT EXISTS users ("
    " uid TEXT PRIMARY KEY NOT NULL,"
    " email TEXT UNIQUE,"
    " password_salt BLOB,"
    " password_hash BLOB,"
    " hash_algorithm TEXT,"
    " display_name TEXT,"
    " photo_url TEXT,"
    " email_verified INTEGER NOT NULL DEFAULT 0,"
    " is_anonymous INTEGER NOT NULL DEFAULT 0,"
    " providers TEXT NOT NULL DEFAULT '[]',"
    " created_at INTEGER NOT NULL,"
    " updated_at INTEGER NOT NULL,"
    " password_iterations INTEGER)",
    // Signed-in sessions: only the SHA-256 of each session's secret is kept.
    "CREATE TABLE IF NOT EXISTS sessions ("
    " secret_hash TEXT PRIMARY KEY NOT NULL,"
    " uid TEXT NOT NULL,"
    " created_at INTEGER NOT NULL)",
    // Documents: the typed fields of one document per (collection, id). A
    // sub-collection is a collection path such as "chatroomTest/<room>/messages".
    "CREATE TABLE IF NOT EXISTS documents ("
    " collection TEXT NOT NULL,"
    " id TEXT NOT NULL,"
    " data TEXT NOT NULL,"
    " updated_at INTEGER NOT NULL,"
    " PRIMARY KEY (collection, id))",
    // Files by storage path ("HolyQuran/...", "user_profiles/...").
    "CREATE TABLE IF NOT EXISTS files ("
    " path TEXT PRIMARY KEY NOT NULL,"
    " content BLOB NOT NULL,"
    " content_type TEXT,"
    " updated_at INTEGER NOT NULL,"
    " download_token TEXT)",
    // One-time links mailed to users (address verification, password
    // reset): only the SHA-256 of each code is kept.
    "CREATE TABLE IF NOT EXISTS action_codes ("
    " code_hash TEXT PRIMARY KEY NOT NULL,"
    " uid TEXT NOT NULL,"
    " email TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " used INTEGER NOT NULL DEFAULT 0)",
    // When a mail went to an address, for the hourly limit.
    "CREATE TABLE IF NOT EXISTS sent_mails ("
    " email TEXT NOT NULL,"
    " sent_at INTEGER NOT NULL)",
    // Identity-provider accounts (provider, the provider's subject) of a user.
    "CREATE TABLE IF NOT EXISTS idp_links ("
    " provider TEXT NOT NULL,"
    " subject TEXT NOT NULL,"
    " uid TEXT NOT NULL,"
    " PRIMARY KEY (provider, subject))",
};

bool exec(QSqlQuery &query, const QString &statement, QString *error)
{
    if (query.exec(statement))
        return true;
    *error = query.lastError().text();
    return false;
}

// A value of a version 1 document (plain JSON) in its typed meaning: a
// whole number stays an integer, anything else keeps its JSON kind.
QVariant typedFromPlain(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return QVariant::fromValue<qint64>(qint64(d));
        return d;
    }
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), typedFromPlain(it.value()));
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue &element : value.toArray())
            list.append(typedFromPlain(element));
        return list;
    }
    if (value.isNull())
        return QVariant::fromValue(nullptr);
    return value.toVariant();
}
} // namespace

CloudBackend::CloudBackend()
{
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &CloudBackend::checkForOutsideChanges);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CloudBackend::checkForOutsideChanges);
}

void CloudBackend::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&CloudBackend::changedElsewhere))
        QMetaObject::invokeMethod(this, &CloudBackend::updateWatching, Qt::QueuedConnection);
}

void CloudBackend::disconnectNotify(const QMetaMethod &signal)
{
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&CloudBackend::changedElsewhere))
        QMetaObject::invokeMethod(this, &CloudBackend::updateWatching, Qt::QueuedConnection);
}

void CloudBackend::updateWatching()
{
    const bool heard = m_ready && isSignalConnected(QMetaMethod::fromSignal(&CloudBackend::changedElsewhere));
    if (!heard) {
        m_poll.stop();
        if (!m_watcher.files().isEmpty())
            m_watcher.removePaths(m_watcher.files());
        return;
    }
    if (!m_poll.isActive())
        m_poll.start();
    // A file replaced or created since (the log appears with the first
    // write) is watched again.
    const QStringList watched = m_watcher.files();
    for (const QString &file : {m_path, m_path + QStringLiteral("-wal")}) {
        if (!watched.contains(file) && QFileInfo::exists(file))
            m_watcher.addPath(file);
    }
}

CloudBackend &CloudBackend::instance()
{
    static CloudBackend backend;
    return backend;
}

QString CloudBackend::defaultPath()
{
    if (!storePathOverride().isEmpty())
        return storePathOverride();
    return AppDirectories::instance().supportDir() + QLatin1Char('/') + QLatin1String(kFileName);
}

void CloudBackend::setStorePath(const QString &path) { storePathOverride() = path; }

QSqlDatabase CloudBackend::database() const
{
    if (!m_ready)
        return {};
    return QSqlDatabase::database(connectionName(), false);
}

bool CloudBackend::open(const QString &path, QString *error)
{
    close();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    // The file holds password hashes and session tokens: readable by the
    // user only (SQLite gives its journals the same permissions). A file
    // the user named (--cloud-store) keeps the mode it has.
    const bool named = !storePathOverride().isEmpty() && QFileInfo(path) == QFileInfo(storePathOverride());
    if (!AtomicFile::makePrivate(path, named ? AtomicFile::Existing::Keep : AtomicFile::Existing::Restrict))
        qCWarning(lcCloud).noquote() << "CloudBackend: cannot restrict" << path << "to the user";
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        db.setDatabaseName(path);
        // Another instance may be writing the same file: wait for its lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            *error = db.lastError().text();
        else
            ok = createSchema(db, error);
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(connectionName());
        return false;
    }
    m_path = path;
    m_ready = true;
    m_dataVersion = dataVersion();
    updateWatching();
    emit readyChanged();
    return true;
}

bool CloudBackend::createSchema(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // SQLite opens lazily: the first statement is where an unusable file shows.
    if (!exec(query, QStringLiteral("PRAGMA user_version"), error))
        return false;
    int version = query.next() ? query.value(0).toInt() : 0;
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the file has a newer layout (%1)").arg(version);
        return false;
    }
    // Readers and one writer of several processes at once.
    if (!exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), error))
        return false;
    query.finish();
    // The write lock first, as for every write: another instance may be
    // writing the file while this one opens it.
    if (!exec(query, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // Another instance may have set the file up meanwhile.
    bool ok = exec(query, QStringLiteral("PRAGMA user_version"), error) && query.next();
    if (ok)
        version = query.value(0).toInt();
    query.finish();
    if (ok && version == 1)
        ok = upgradeFrom1(db, error);
    for (const char *statement : kSchema) {
        if (!ok)
            break;
        ok = exec(query, QString::fromLatin1(statement), error);
    }
    if (ok && version != kSchemaVersion)
        ok = exec(query, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error);
    if (ok)
        ok = exec(query, QStringLiteral("COMMIT"), error);
    if (!ok) {
        QString ignored;
        exec(query, QStringLiteral("ROLLBACK"), &ignored);
    }
    return ok;
}

// Version 1 kept plain JSON documents and no iteration counts, sessions or
// download tokens.
bool CloudBackend::upgradeFrom1(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!exec(query, QStringLiteral("ALTER TABLE users ADD COLUMN password_iterations INTEGER"), error)
        || !exec(query, QStringLiteral("ALTER TABLE files ADD COLUMN download_token TEXT"), error))
        return false;
    if (!exec(query, QStringLiteral("SELECT collection, id, data FROM documents"), error))
        return false;
    QList<std::tuple<QString, QString, QByteArray>> rows;
    while (query.next()) {
        const QJsonObject plain = QJsonDocument::fromJson(query.value(2).toByteArray()).object();
        QVariantMap fields;
        for (auto it = plain.begin(); it != plain.end(); ++it)
            fields.insert(it.key(), typedFromPlain(it.value()));
        rows.append({query.value(0).toString(), query.value(1).toString(),
                     QJsonDocument(CloudValue::encodeFields(fields)).toJson(QJsonDocument::Compact)});
    }
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE documents SET data = ? WHERE collection = ? AND id = ?"));
    for (const auto &[collection, id, data] : rows) {
        write.addBindValue(QString::fromUtf8(data));
        write.addBindValue(collection);
        write.addBindValue(id);
        if (!write.exec()) {
            *error = write.lastError().text();
            return false;
        }
    }
    return true;
}

qint64 CloudBackend::dataVersion() const
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void CloudBackend::checkForOutsideChanges()
{
    updateWatching();
    if (!m_ready)
        return;
    const qint64 version = dataVersion();
    if (version != m_dataVersion) {
        m_dataVersion = version;
        emit changedElsewhere();
    }
}

namespace {
// SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
bool isBusy(const QSqlError &error)
{
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    return number && ((code & 0xff) == 5 || (code & 0xff) == 6);
}
} // namespace

CloudBackend::WriteStart CloudBackend::beginWrite(int busyWaitMs)
{
    if (!m_ready)
        return WriteStart::Failed;
    QSqlQuery query(database());
    const bool shortWait = busyWaitMs != kBusyTimeoutMs;
    if (shortWait)
        query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, busyWaitMs)));
    const bool started = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QSqlError error = query.lastError();
    query.finish();
    // A BEGIN refused for the lock leaves the connection inside a
    // transaction that holds nothing: end it, so the next attempt can begin.
    if (!started)
        query.exec(QStringLiteral("ROLLBACK"));
    if (shortWait)
        query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    if (started)
        return WriteStart::Started;
    if (isBusy(error))
        return WriteStart::Busy;
    qCWarning(lcCloud).noquote() << "CloudBackend: cannot start a write:" << error.text();
    return WriteStart::Failed;
}

bool CloudBackend::commitWrite()
{
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    qCWarning(lcCloud).noquote() << "CloudBackend: commit failed:" << query.lastError().text();
    return false;
}

void CloudBackend::rollbackWrite()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

void CloudBackend::close()
{
    m_poll.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    const bool wasReady = m_ready;
    if (QSqlDatabase::contains(connectionName())) {
        QSqlDatabase::database(connectionName(), false).close();
        QSqlDatabase::removeDatabase(connectionName());
    }
    m_ready = false;
    m_path.clear();
    if (wasReady)
        emit readyChanged();
}
