#pragma once

#include "counter_notifier.h"

#include "base/typed_store_file.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantHash>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The process-wide preference store. Reads come from an in-memory copy
// loaded at start-up; a write changes that copy at once and is saved to
// disk on the next turn of the event loop (several writes in one turn are
// saved together). Pending writes are also saved when the application is
// about to quit and when the store is destroyed, so a write made in the
// same turn as quitting is kept. The file keeps every value's type, is
// replaced atomically, so a crash never leaves a half-written store, and
// is readable by the user only.
//
// Each save is read back before it counts; after a save that reads back,
// the content it replaced is kept as the last good version beside it
// ("preferences.json.1", also written atomically). A store file that is
// missing, cannot be parsed or has damaged entries (one whose key, type or
// value no longer matches its check sum) is read entry by entry, and each
// entry it does not hold intact is taken from that version (itself read
// entry by entry when damaged), or dropped with a log line when neither
// holds it. The repaired store is written at once, before anything else,
// and only then replaces the damaged file, which is kept aside as a copy;
// the last good version is left as it is, so a crash during a repair loses
// nothing.
//
// A save that fails (a full disk) keeps the values in memory, so the app
// goes on showing them, and is tried again with the next write and on a
// timer that waits longer after each failure (kFirstRetryMs doubling up to
// kLastRetryMs). saveFailing says so meanwhile (the app shows a notice over
// every page), and hasUnsavedChanges() tells a quitting host that the
// values are lost. Each change of that state is logged once: "Prefs: save
// failed ..." when saves start failing, "Prefs: saved again" when a later
// save succeeds.
//
// Sizes are bounded (TypedStoreFile::kMaxValueBytes per value,
// kMaxFileBytes for the whole file): a write over either limit is logged
// and refused, and the previous value stays.
class Prefs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString themeColorName READ themeColorName NOTIFY themeColorChanged)
    Q_PROPERTY(QColor themeColor READ themeColor NOTIFY themeColorChanged)
    Q_PROPERTY(QColor lightThemeColor READ lightThemeColor NOTIFY themeColorChanged)
    Q_PROPERTY(QColor themeInk READ themeInk NOTIFY themeColorChanged)
    Q_PROPERTY(bool isDefaultTheme READ isDefaultTheme NOTIFY themeColorChanged)
    Q_PROPERTY(bool saveFailing READ saveFailing NOTIFY saveFailingChanged)

public:
    static Prefs &instance();
    static Prefs *create(QQmlEngine *, QJSEngine *);

    // Opens the store file (by default in the support directory). A file
    // that is missing or damaged is logged, and what it does not hold
    // intact is read from the last good version (see above); without one
    // the store starts with what the file still holds.
    void init(const QString &path = {});
    bool isOpen() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Where the last good version of the store file is kept.
    static QString previousPath(const QString &path) { return TypedStoreFile::previousPath(path); }

    bool contains(const QString &key) const { return m_values.contains(key); }
    // The stored value, or an invalid QVariant when absent.
    QVariant value(const QString &key) const { return m_values.value(key); }
    QStringList keys() const { return m_values.keys(); }

    // Typed readers: nothing when absent or stored with another type. A
    // whole real reads as an integer and an integer as a real.
    std::optional<int> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each false when the store refused the value (see setValue).
    bool setInt(const QString &key, int value) { return setValue(key, value); }
    bool setBool(const QString &key, bool value) { return setValue(key, value); }
    bool setDouble(const QString &key, double value) { return setValue(key, value); }
    bool setString(const QString &key, const QString &value) { return setValue(key, value); }
    bool setStringList(const QString &key, const QStringList &value) { return setValue(key, value); }
    // Any storable value (int, bool, real, text, text list) within the size
    // limits; false otherwise (the previous value is kept, the refusal
    // logged): a caller that keeps the user's data tells the user.
    bool setValue(const QString &key, const QVariant &value);
    // Several values that belong together (a list and what is kept about
    // it), each key once: all are stored, or none is and false is returned
    // (each refusal logged as by setValue).
    bool setValues(const QList<std::pair<QString, QVariant>> &values);
    // What a screen tells the user when a change of theirs was refused by
    // the store, in the user's language.
    static QString refusedChangeMessage();
    void remove(const QString &key);
    void clear();

    // Saves pending writes now; false when the file could not be written.
    bool flush();
    // True from a save that failed until one succeeds: changes made
    // meanwhile live in memory only.
    bool saveFailing() const { return m_failing; }
    // Changes not on disk yet (pending, or their save failed).
    bool hasUnsavedChanges() const { return m_dirty; }
    // Why the last save failed (empty while saves succeed).
    QString saveError() const { return m_saveError; }
    // Tries the failed save again now (the notice's button); true when
    // nothing is left unsaved.
    Q_INVOKABLE bool retrySave();
    // The waits before the timer tries a failed save again: the first,
    // doubled after each failure up to the last.
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLastRetryMs = 60000;
    // While held, writes are kept in memory and not saved at the next turn
    // of the event loop; releasing saves what is pending at the next turn.
    // Start-up holds them until its first frame is drawn: a save waits for
    // the disk, and that frame does not need it. Quitting and flush() save
    // regardless.
    void holdSaves();
    void releaseSaves();

    // Theme colour accessors.
    static constexpr auto kDefaultTheme = "ThemeColor14";
    QString themeColorName() const;
    QColor themeColor() const;
    // The theme colour as texts use it: darkened just enough that it reads
    // on white and on the theme's light tints, and white reads on it (4.5:1);
    // the same colour for dark themes.
    QColor themeInk() const;
    QColor lightThemeColor() const;
    bool isDefaultTheme() const;
    // Writes Primary_Theme_Color and ThemeColor, announces
    // themeColorStored (the widget bridge tells the home-screen widget),
    // then bumps themeChanged.
    Q_INVOKABLE void setThemeColorName(const QString &name);
    bool isIntroShown() const;
    void setIntroShown();

    CounterNotifier themeChanged;
    // Raised at every save that fails (also while saves keep failing).
    CounterNotifier saveFailures;

signals:
    void themeColorChanged();
    // A new theme colour was written; emitted before themeChanged.
    void themeColorStored(const QString &name);
    // saveFailing changed: saves started failing, or one succeeded again.
    void saveFailingChanged();

private:
    Prefs();
    ~Prefs() override;
    void scheduleSave();
    void flushPending();
    // Records the outcome of a save: the state, its log line, the retries.
    void saveFailed(const QString &error);
    void saveSucceeded();
    // Writes the store read from a file that was missing or not whole (its
    // damaged entries taken from the last good version), then keeps the
    // damaged files aside; logs what was found and done.
    void repair(const TypedStoreFile::Recovered &read);

    QString m_path;
    QVariantHash m_values;
    qint64 m_size = 0;      // the serialized size of m_values, kept up to date by estimate
    QByteArray m_onDisk;    // what the store file holds now: the next last good version
    QString m_keepError;    // the last failure to keep that version, logged once
    QTimer m_saveTimer;
    bool m_dirty = false;
    bool m_held = false;
    QString m_saveError; // the last failure, logged once
    bool m_failing = false; // from a failed save until one succeeds
    QTimer m_retryTimer;    // tries a failed save again
    int m_retryMs = kFirstRetryMs;
};
