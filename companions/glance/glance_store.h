#pragma once

#include <QGeoCoordinate>
#include <QString>
#include <QVariant>

// One preference file of the widget, read afresh at every look-up: the app
// group that the host keeps (AppGroup/preferences.json of the data folder)
// or the widget's own store (Glance/preferences.json). Both are typed store
// files, each with its last good copy beside it (".1", kept by every save):
// a damaged or missing file is read entry by entry and each entry it does
// not hold intact is read from that copy (logged once); with neither the
// store reads as empty.
class GlanceStore
{
public:
    // Who keeps the file: a damaged file of the host's is never written
    // over; a damaged file of the widget's own is copied aside first and
    // the repaired values written over it.
    enum class Keeper { Host, Widget };

    explicit GlanceStore(const QString &path = QString(), Keeper keeper = Keeper::Host)
        : m_path(path), m_keeper(keeper)
    {
    }

    // The data folder both stores live in (the host's data folder).
    static void setDataDir(const QString &dir);
    static QString dataDir();
    static GlanceStore appGroup();
    static GlanceStore own();

    // A position stored as a text entry of compact JSON {"lat": .., lngKey: ..}.
    enum class Shape { Absent, NotAMap, Incomplete, Position };
    struct StoredPosition
    {
        Shape shape = Shape::Absent;
        QGeoCoordinate coordinate;
    };

    // One reading of the file.
    class Values
    {
    public:
        explicit Values(QVariantHash values = {}) : m_values(std::move(values)) {}
        bool contains(const QString &key) const { return m_values.contains(key); }
        QVariant value(const QString &key) const { return m_values.value(key); }
        // An integer entry (a whole real counts); absent or of another type
        // reads 0.
        qint64 integer(const QString &key) const;
        // A flag; absent or of another type reads false.
        bool flag(const QString &key) const;
        // Position when both numbers are finite and in range; Incomplete when
        // the entry is an object lacking one of them (or holding one out of range).
        StoredPosition position(const QString &key, const QString &lngKey) const;

    private:
        QVariantHash m_values;
    };

    QString path() const { return m_path; }
    // Reads the file now; an unreadable file reads as empty, logged.
    Values read() const;
    bool contains(const QString &key) const { return read().contains(key); }
    QVariant value(const QString &key) const { return read().value(key); }
    qint64 integer(const QString &key) const { return read().integer(key); }
    bool flag(const QString &key) const { return read().flag(key); }
    StoredPosition position(const QString &key, const QString &lngKey) const { return read().position(key, lngKey); }

    // Re-reads the file, sets the one key and saves atomically, so every
    // other key in the file stays as it is. Returns false when saving fails
    // and when the file is the host's and unreadable.
    bool set(const QString &key, const QVariant &value) const;

    // Writes {"lat", lngKey} as compact JSON text; false when not a valid position.
    bool setPosition(const QString &key, const QGeoCoordinate &coordinate, const QString &lngKey) const;

private:
    QVariantHash load(bool *readable) const;

    QString m_path;
    Keeper m_keeper = Keeper::Host;
};
