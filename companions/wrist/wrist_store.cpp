/*
 * Holds the preferences in memory and rewrites the whole file at each change. Reads are answered
 * from m_values alone; the disk is read only in the constructor, which also repairs a damaged
 * store before anything else can save over it.
 */
#include "wrist_store.h"
#include "base/log_categories.h"

#include "base/typed_store_file.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

WristStore::WristStore(const QString &path) : m_path(path)
{
    const TypedStoreFile::Recovered read = TypedStoreFile::loadRecovering(path);
    m_values = read.values;
    // An intact store, or one that was never written, leaves the disk untouched.
    if (read.whole() || read.nothingStored())
        return;
    // Write first, then move: the damaged file is copied aside, and the
    // repaired store (its intact entries, the others from the last good
    // copy) is written over it; a damaged value is never replaced by a
    // default.
    QString what;
    if (read.file.status == TypedStoreFile::Status::Missing) {
        what = QStringLiteral("no store, read the last good copy");
    } else {
        // Must come before save() below, which replaces the file at this path. A failed copy is
        // only noted in the log, and the repair goes on.
        const QString aside = TypedStoreFile::copyAside(path);
        what = QStringLiteral("damaged store") + (read.file.error.isEmpty() ? QString() : QStringLiteral(" (") + read.file.error + QLatin1Char(')'))
            + (aside.isEmpty() ? QStringLiteral(", could not be copied aside") : QStringLiteral(", kept as ") + aside);
    }
    qCWarning(lcWatch).noquote() << "WristStore:" << what << "-" << path << "-" << read.summary();
    // Saving also replaces the last good copy, so a damaged one is put aside first.
    if (read.previousDamaged())
        TypedStoreFile::copyAside(TypedStoreFile::previousPath(path));
    QString error;
    if (!TypedStoreFile::save(path, m_values, &error))
        qCWarning(lcWatch).noquote() << "WristStore: the repaired store could not be written (" + error + ")";
}

QString WristStore::pathIn(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("Wrist/preferences.json"));
}

std::optional<QString> WristStore::text(const QString &key) const
{
    return TypedStoreFile::toText(m_values.value(key));
}

bool WristStore::setText(const QString &key, const QString &value)
{
    // Memory changes first, so text() returns the new value even when the save fails.
    m_values.insert(key, value);
    // The folder may not exist before the first save. A failure here is not checked; it shows up
    // as an error from save().
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString error;
    if (!TypedStoreFile::save(m_path, m_values, &error)) {
        qCWarning(lcWatch).noquote() << "WristStore: cannot save" << key << "(" + error + ")";
        return false;
    }
    return true;
}
