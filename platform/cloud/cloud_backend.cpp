#include "cloud_backend.h"

#include "platform/app_directories.h"
#include "base/atomic_file.h"
#include <QDebug>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QString connectionName() { return QString::fromLatin1(CloudBackend::kConnectionName); }

// Statements that set the file up. They carry no outside values.
const char *const kSchema[] = {
    // Accounts. Anonymous users have no e-mail and no password; the password
    // of an e-mail account is stored only as a salted hash.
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
    " updated_at INTEGER NOT NULL)",
    // Documents: one JSON object per (collection, id). A sub-collection is a
    // collection path such as "chatroomTest/<room>/messages".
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
    " updated_at INTEGER NOT NULL)",
};
} // namespace

CloudBackend &CloudBackend::instance()
{
    static CloudBackend backend;
    return backend;
}

QString CloudBackend::defaultPath()
{
    return AppDirectories::instance().supportDir() + QLatin1Char('/') + QLatin1String(kFileName);
}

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
    // user only (SQLite gives its journals the same permissions).
    if (!AtomicFile::makePrivate(path))
        qWarning().noquote() << "CloudBackend: cannot restrict" << path << "to the user";
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        db.setDatabaseName(path);
        // Another instance may be writing the same file: wait for its lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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
    return true;
}

bool CloudBackend::createSchema(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // SQLite opens lazily: the first statement is where an unusable file shows.
    if (!query.exec(QStringLiteral("PRAGMA user_version"))) {
        *error = query.lastError().text();
        return false;
    }
    const int version = query.next() ? query.value(0).toInt() : 0;
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the file has a newer layout (%1)").arg(version);
        return false;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const char *statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) || !db.commit()) {
        *error = query.lastError().isValid() ? query.lastError().text() : db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

void CloudBackend::close()
{
    if (QSqlDatabase::contains(connectionName())) {
        QSqlDatabase::database(connectionName(), false).close();
        QSqlDatabase::removeDatabase(connectionName());
    }
    m_ready = false;
    m_path.clear();
}
