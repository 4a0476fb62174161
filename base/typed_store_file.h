#pragma once

#include <QString>
#include <QVariantHash>

// A key-value file that keeps the type of every value across restarts:
// an int stays an int, a bool a bool, a real a real, a text a text and a
// text list a list (also with one or no element). Absent keys are simply
// not in the file, so absent differs from false.
//
// On disk it is a JSON object {"format": "sumavel-store", "version": 1,
// "values": {key: {type: value}}}, where type is one of "int", "bool",
// "real", "text", "list". Saving writes a temporary file beside the target
// and renames it into place, so a crash never leaves a half-written store.
class TypedStoreFile
{
public:
    enum class Status { Ok, Missing, Corrupt };

    struct LoadResult
    {
        Status status = Status::Missing;
        QVariantHash values;
        QString error;          // why the file is corrupt
        QStringList skippedKeys; // entries that could not be read
    };

    static LoadResult load(const QString &path);
    static LoadResult parse(const QByteArray &bytes);
    static QByteArray serialize(const QVariantHash &values);

    // Writes atomically. Returns false and fills error when it fails; the
    // previous file is then left as it was.
    static bool save(const QString &path, const QVariantHash &values, QString *error = nullptr);

    // Moves an unreadable file aside under a new name and returns that name
    // (empty when the move failed).
    static QString moveAside(const QString &path);

    // True for the value types the store keeps.
    static bool isStorable(const QVariant &value);
    // Normalises a value to the store's types (int/qlonglong, bool, double,
    // QString, QStringList); returns an invalid QVariant when not storable.
    static QVariant normalise(const QVariant &value);
};
