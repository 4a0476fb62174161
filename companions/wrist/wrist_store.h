#pragma once

#include <QString>
#include <QVariantHash>
#include <optional>

// The watch's own preference store, Wrist/preferences.json of the data
// folder: a typed store file of texts (the last settings dictionary as JSON
// under "SettingDic", the tasbih count and target, the places key). It is
// read once when opened; every change is saved at once, atomically, and
// the content it replaced is kept as the last good copy (".1"). A damaged
// or missing file is read entry by entry, each damaged entry taken from
// that copy; the damaged file is copied aside, the repaired store written
// over it and what was done logged.
class WristStore
{
public:
    explicit WristStore(const QString &path);

    // The store of a data folder.
    static QString pathIn(const QString &dataDir);

    QString path() const { return m_path; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    // A text entry; nothing when absent or of another type.
    std::optional<QString> text(const QString &key) const;
    // Sets the entry and saves the file; false (logged) when saving fails,
    // the entry is then kept in memory only.
    bool setText(const QString &key, const QString &value);

private:
    QString m_path;
    QVariantHash m_values;
};
