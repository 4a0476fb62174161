#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Writes a file so that a failure never replaces good data: the bytes go to
// a temporary file beside the target, unbuffered, every write is checked,
// and the temporary file is renamed into place only when all of it is on
// disk. On a full disk (or a file-size limit) a short write is caught at
// once; the old file stays as it was and the temporary file is removed.
//
// QSaveFile in its default buffered mode is not enough: a write under the
// buffer size returns the full length and the short write that happens at
// commit() goes unnoticed, so a store could become 0 bytes and be reported
// saved.
class AtomicFile
{
public:
    // Who may read the file. Every new file is created readable by the
    // user only, whatever the process's umask; an existing Shared file
    // keeps its mode, an existing Private one (keys, session tokens,
    // password hashes, the preference store) is restricted again.
    enum class Access { Shared, Private };

    explicit AtomicFile(const QString &path, Access access = Access::Shared);
    ~AtomicFile(); // an uncommitted file is discarded

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the folder when needed (each new folder open to the user
    // only) and opens the temporary file.
    bool open();
    // Appends bytes; false when not all of them reached the file.
    bool write(const QByteArray &bytes);
    // Renames the complete file into place; false when anything failed.
    bool commit();
    // Gives up: removes the temporary file and keeps the old one.
    void cancel();
    // Why the last step failed (empty when nothing failed).
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

    // The whole write in one call: open, write, commit. Returns false and
    // fills error when it failed; the previous file is then left as it was.
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                      Access access = Access::Shared);
    // What makePrivate does with a path that is there already.
    enum class Existing {
        Keep,     // left as it is, its mode too: it may not be the app's (a
                  // file or a folder named on the command line)
        Restrict, // the app's own file: readable and writable by its owner only
    };
    // For a file that another library fills (an SQLite database): a
    // missing one is created empty, readable and writable by its owner
    // only; an existing one as `existing` says.
    static bool makePrivate(const QString &path, Existing existing = Existing::Keep);

    // For crash tests: with SUMAVEL_EXIT_AT_FILE_STEP=N in the environment
    // the process ends at once (_exit, code kFaultExitCode) just before the
    // Nth step of any atomic write in it (creating the temporary file, each
    // write, the rename into place), as a kill or a power cut would end it.
    // Unset (as always outside tests), it does nothing.
    static constexpr int kFaultExitCode = 86;
    static void faultPoint();

private:
    bool fail(const QString &what);

    QString m_path;
    Access m_access;
    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
