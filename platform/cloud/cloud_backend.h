#pragma once

#include <QSqlDatabase>
#include <QString>

// The embedded cloud backend: accounts, documents and files kept in one
// SQLite file under the app's data directory, so the app runs offline and
// two instances pointed at one file behave like two devices. Documents are
// addressed by collection and id and hold a JSON object; files by their
// storage path. Passwords are only ever kept as salted hashes.
//
// Everything reaches the file through prepared statements with bound values.
class CloudBackend
{
public:
    static constexpr auto kConnectionName = "sumavel_cloud";
    static constexpr auto kFileName = "cloud.sqlite";
    static constexpr int kSchemaVersion = 1;

    static CloudBackend &instance();

    // The backend's file in the support directory.
    static QString defaultPath();

    // Opens (creating when needed) the file and its tables. False with the
    // error text when the file cannot be opened or set up; the backend then
    // stays not ready.
    bool open(const QString &path, QString *error);
    // Closes the connection; the backend is not ready afterwards.
    void close();

    bool isReady() const { return m_ready; }
    QString path() const { return m_path; }
    // The open connection (for the stores built on it); invalid when not ready.
    QSqlDatabase database() const;

private:
    CloudBackend() = default;
    bool createSchema(QSqlDatabase &db, QString *error);

    bool m_ready = false;
    QString m_path;
};
