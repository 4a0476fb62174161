#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

// The embedded cloud backend's file: accounts, documents and files kept in
// one SQLite file under the app's data directory, so the app runs offline
// and two instances pointed at one file behave like two devices. Documents
// hold their fields in the typed JSON form of the hosted service's REST
// protocol, so one codec serves both backends. Passwords are only ever kept
// as salted PBKDF2 hashes.
//
// Everything reaches the file through prepared statements with bound values.
// The file runs in WAL mode with a busy time-out, and another process's
// commit is noticed by polling PRAGMA data_version and announced on
// changedElsewhere.
class CloudBackend : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kConnectionName = "sumavel_cloud";
    static constexpr auto kFileName = "cloud.sqlite";
    static constexpr int kSchemaVersion = 2;
    static constexpr int kPollIntervalMs = 200;

    static CloudBackend &instance();

    // The backend's file: the one given to setStorePath (the host's
    // --cloud-store), else cloud.sqlite in the support directory.
    static QString defaultPath();
    static void setStorePath(const QString &path);

    // Opens (creating or upgrading when needed) the file and its tables.
    // False with the error text when the file cannot be opened or set up;
    // the backend then stays not ready.
    bool open(const QString &path, QString *error);
    // Closes the connection; the backend is not ready afterwards.
    void close();

    bool isReady() const { return m_ready; }
    QString path() const { return m_path; }
    // The open connection (for the stores built on it); invalid when not ready.
    QSqlDatabase database() const;

    // Looks for another connection's commit now (the timer does it too).
    void checkForOutsideChanges();

    // How a write transaction could start.
    enum class WriteStart { Started, Busy, Failed };
    // Starts a transaction that holds the file's write lock from its first
    // statement on, so what it reads stays current until it commits (a
    // deferred transaction that reads first cannot take the lock once another
    // process has written). Waits for another process's lock at most
    // busyWaitMs, blocking the calling thread; Busy when the lock stayed
    // taken. Ends with commitWrite or rollbackWrite.
    WriteStart beginWrite(int busyWaitMs = kBusyTimeoutMs);
    bool commitWrite();
    void rollbackWrite();
    // The time the connection waits for another process's lock before a
    // statement reports the file busy.
    static constexpr int kBusyTimeoutMs = 5000;

signals:
    // Another connection (another process) committed to the file.
    void changedElsewhere();
    // The file was opened or closed.
    void readyChanged();

private:
    CloudBackend();
    bool createSchema(QSqlDatabase &db, QString *error);
    bool upgradeFrom1(QSqlDatabase &db, QString *error);
    qint64 dataVersion() const;

    bool m_ready = false;
    QString m_path;
    QTimer m_poll;
    qint64 m_dataVersion = -1;
};
