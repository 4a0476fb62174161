/*
 * Keeps the widget's two preference files behind one small typed interface, on top of
 * TypedStoreFile. A look-up loads the whole file into a Values snapshot and converts the entry
 * asked for, giving a neutral result when its type does not fit; a write loads the file again,
 * changes one key and saves the whole map. No values are kept between calls, so entries that must
 * agree with each other have to come from one read(). The data folder is shared by the process and
 * must be set before appGroup() or own() builds a path from it.
 */
#include "glance_store.h"
#include "base/log_categories.h"

#include "base/ordered_json.h"
#include "base/typed_store_file.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// A static inside a function is built at its first use, so no other static can meet it unbuilt. A
// store copies its path when it is made, so changing the folder later does not move stores that
// already exist.
QString &dataFolder()
{
    static QString dir;
    return dir;
}

bool isIntegerType(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
}

// Both bounds are inclusive: latitude 90 with longitude -180 passes, 90.5 does not. NaN and
// infinity fail at isfinite.
bool validPosition(double lat, double lng)
{
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180;
}
} // namespace

void GlanceStore::setDataDir(const QString &dir)
{
    dataFolder() = dir;
}

QString GlanceStore::dataDir()
{
    return dataFolder();
}

GlanceStore GlanceStore::appGroup()
{
    return GlanceStore(dataFolder() + QStringLiteral("/AppGroup/preferences.json"));
}

GlanceStore GlanceStore::own()
{
    return GlanceStore(dataFolder() + QStringLiteral("/Glance/preferences.json"), Keeper::Widget);
}

QVariantHash GlanceStore::load(bool *readable) const
{
    const TypedStoreFile::Recovered read = TypedStoreFile::loadRecovering(m_path);
    const bool nothing = read.nothingStored();
    // A file with nothing stored counts as readable. Otherwise the first write into a new host
    // file would be refused by set().
    if (readable)
        *readable = read.whole() || nothing;
    // The file is read at every look-up: the same damage is logged once.
    static QHash<QString, QString> logged;
    QString state;
    if (!read.whole() && !nothing)
        state = (read.file.status == TypedStoreFile::Status::Missing ? QStringLiteral("missing")
                                                                     : QStringLiteral("damaged") + (read.file.error.isEmpty() ? QString() : QStringLiteral(" (") + read.file.error + QLatin1Char(')')))
            + QStringLiteral(" - ") + read.summary();
    // The state is empty for a sound file, and an unknown path also compares equal to empty, so a
    // sound file logs nothing. Once a damaged file reads whole again the empty state is recorded,
    // and the same damage later is logged anew.
    if (logged.value(m_path) != state) {
        if (!state.isEmpty())
            qCWarning(lcWidget).noquote() << "GlanceStore:" << m_path << state;
        logged.insert(m_path, state);
    }
    return read.values;
}

GlanceStore::Values GlanceStore::read() const
{
    bool readable = true;
    return Values(load(&readable));
}

qint64 GlanceStore::Values::integer(const QString &key) const
{
    const QVariant v = value(key);
    // A whole real (as an earlier version or the legacy import wrote it)
    // reads as that integer, as in App's own store.
    if (const std::optional<qint64> i = TypedStoreFile::toInteger(v))
        return *i;
    // QVariant would also convert a text or a flag to a number; the type check makes those read 0
    // on this path.
    return isIntegerType(v) ? v.toLongLong() : 0;
}

bool GlanceStore::Values::flag(const QString &key) const
{
    const QVariant v = value(key);
    // toBool alone would accept numbers and texts as well, so the type is checked first.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

bool GlanceStore::set(const QString &key, const QVariant &value) const
{
    bool readable = true;
    QVariantHash values = load(&readable);
    if (!readable && m_keeper == Keeper::Host) {
        qCWarning(lcWidget).noquote() << "GlanceStore: not writing" << key << "over the unreadable" << m_path;
        return false;
    }
    if (!readable) {
        // The widget's own store: the damaged file is copied aside and the
        // repaired values (with this key) written over it below.
        const QString aside = TypedStoreFile::copyAside(m_path);
        qCWarning(lcWidget).noquote() << "GlanceStore: damaged" << m_path << (aside.isEmpty() ? QStringLiteral("could not be copied aside") : QStringLiteral("kept as ") + aside);
    }
    // The value is normalised before it enters the map, so one that cannot be kept leaves the
    // stored file as it was.
    const QVariant stored = TypedStoreFile::normalise(value);
    if (!stored.isValid()) {
        qCWarning(lcWidget).noquote() << "GlanceStore:" << key << "has a value the store cannot keep; not written";
        return false;
    }
    values.insert(key, stored);
    QString error;
    if (!TypedStoreFile::save(m_path, values, &error)) {
        qCWarning(lcWidget).noquote() << "GlanceStore: cannot save" << m_path << ":" << error;
        return false;
    }
    return true;
}

GlanceStore::StoredPosition GlanceStore::Values::position(const QString &key, const QString &lngKey) const
{
    // A missing entry is kept apart from a malformed one because LocationManager turns to the
    // widget's own entry for Absent only. A number or broken JSON gives NotAMap; {"lat": 91,
    // "long": 10} gives Incomplete.
    const QVariant entry = value(key);
    if (!entry.isValid())
        return {};
    if (entry.typeId() != QMetaType::QString)
        return {Shape::NotAMap, {}};
    const QJsonDocument doc = QJsonDocument::fromJson(entry.toString().toUtf8());
    if (!doc.isObject())
        return {Shape::NotAMap, {}};
    const QJsonObject o = doc.object();
    const QJsonValue lat = o.value(QStringLiteral("lat"));
    const QJsonValue lng = o.value(lngKey);
    if (!lat.isDouble() || !lng.isDouble() || !validPosition(lat.toDouble(), lng.toDouble()))
        return {Shape::Incomplete, {}};
    return {Shape::Position, QGeoCoordinate(lat.toDouble(), lng.toDouble())};
}

bool GlanceStore::setPosition(const QString &key, const QGeoCoordinate &coordinate, const QString &lngKey) const
{
    // A default-made QGeoCoordinate holds NaN and is refused here. Reading must use the same
    // lngKey: a position written with "lng" and read with "long" comes back Incomplete.
    if (!validPosition(coordinate.latitude(), coordinate.longitude()))
        return false;
    const OrderedJsonObject o{{QStringLiteral("lat"), coordinate.latitude()}, {lngKey, coordinate.longitude()}};
    return set(key, QString::fromUtf8(o.toJson()));
}
