#pragma once

#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <optional>

// A key-value file that keeps the type of every value across restarts:
// an int stays an int, a bool a bool, a real a real, a text a text and a
// text list a list (also with one or no element). Absent keys are simply
// not in the file, so absent differs from false.
//
// On disk it is a JSON object {"format": "sumavel-store", "version": 1,
// "values": {key: {type: value}}, "sums": {key: sum}}, where type is one of
// "int", "bool", "real", "text", "list" and each sum is a check sum of its
// key and entry: a changed bit anywhere in an entry (its key included)
// shows when the file is read. Files without "sums" (earlier versions) read
// as before. A file whose JSON no longer parses (a flipped bit, a cut) is
// still read entry by entry: every entry whose sum is found and matches is
// kept (salvage). Saving writes a temporary file beside the target and
// renames it into place, so a crash never leaves a half-written store;
// every write is checked, and the file read back, so a full disk never
// replaces it with a short one and a save that does not read back is
// reported. What a save replaced, when it read whole, is kept beside it as
// the last good copy (path + ".1"); loadRecovering takes each entry the
// file no longer holds intact from that copy.
// The file is readable by its owner only (the stores hold keys and tokens).
//
// Sizes are bounded: a file larger than kMaxFileBytes is not read at all
// (it counts as damaged), and writers keep each entry under kMaxValueBytes
// and the whole file under kMaxFileBytes (see entrySize).
class TypedStoreFile
{
public:
    enum class Status { Ok, Missing, Corrupt };

    static constexpr qint64 kMaxValueBytes = qint64(1) << 20; // 1 MiB
    static constexpr qint64 kMaxFileBytes = qint64(16) << 20; // 16 MiB

    struct LoadResult
    {
        Status status = Status::Missing;
        QVariantHash values;
        QString error;          // why the file is corrupt
        QStringList skippedKeys; // entries that could not be read or do not match their sum
        QStringList missingKeys; // keys with a sum but no entry (the entry's key was damaged)
    };

    // Reads and parses the file; `bytes`, when given, receives what was
    // read (nothing for a missing file or one over the size limit).
    static LoadResult load(const QString &path, QByteArray *bytes = nullptr);
    static LoadResult parse(const QByteArray &bytes);
    // What can still be read of a file that does not parse: each entry
    // found in it whose sum is found too and matches (status Corrupt, the
    // error of parse; missingKeys: sums without a matching entry). Entries
    // of files without sums cannot be told from damaged ones: none is kept.
    static LoadResult salvage(const QByteArray &bytes);

    // Where the last good copy of a store file is kept.
    static QString previousPath(const QString &path) { return path + QStringLiteral(".1"); }

    // One reading of a store file together with its last good copy.
    struct Recovered
    {
        QVariantHash values;
        LoadResult file;          // how the file read (values: those read intact)
        LoadResult previous;      // how the last good copy read; Missing when not needed
        QByteArray fileBytes;     // what the file holds (empty when missing or over the limit)
        QStringList fromPrevious; // keys taken from the last good copy
        QStringList lost;         // damaged keys that neither holds intact
        // The file read whole: nothing was damaged or taken from the copy.
        bool whole() const { return file.status == Status::Ok && file.skippedKeys.isEmpty() && file.missingKeys.isEmpty(); }
        // Neither the file nor its last good copy exists (a new install).
        bool nothingStored() const { return file.status == Status::Missing && previous.status == Status::Missing; }
        // "restored from the last good copy: a, b - lost: c" for a log line.
        QString summary() const;
        // The previous copy read, but not whole.
        bool previousDamaged() const
        {
            return previous.status == Status::Corrupt
                || (previous.status == Status::Ok && (!previous.skippedKeys.isEmpty() || !previous.missingKeys.isEmpty()));
        }
    };
    // Reads the file; when it is missing or not whole, its last good copy
    // too, and every entry the file does not hold intact comes from that
    // copy when the copy holds it intact. When the file's JSON parses, its
    // key set is known: only its damaged entries are looked up; otherwise
    // every key of the copy that the file does not hold intact is taken.
    static Recovered loadRecovering(const QString &path);
    static QByteArray serialize(const QVariantHash &values);
    // The bytes one entry adds to the serialized file (an upper bound of
    // its share). A text or list far over kMaxValueBytes is not encoded:
    // its character count, already over the limit, is returned.
    static qint64 entrySize(const QString &key, const QVariant &value);

    // Writes atomically, then reads the file back. Returns false and fills
    // error when the write fails (the previous file is then left as it was)
    // or when what was written does not read back as `values`.
    // What the file held before, when it read whole and differs, is kept
    // as the last good copy (previousPath) after the new one is in place;
    // failing to keep it fails nothing (the file itself is saved).
    static bool save(const QString &path, const QVariantHash &values, QString *error = nullptr);
    // Whether the file reads back as exactly `values`, every sum matching;
    // false with the reason in error.
    static bool verify(const QString &path, const QVariantHash &values, QString *error = nullptr);

    // Typed reads of a stored value; nothing when it is absent or cannot be
    // read as that type. A number stored as a real reads as an integer when
    // it is a whole number in range (4.0 is 4), and an integer reads as a
    // real (5 is 5.0): stores written by other versions (and the legacy
    // import) keep numbers as reals.
    static std::optional<int> toInt(const QVariant &value);
    // The same for integers beyond int (up to 2^53, exact in a real).
    static std::optional<qint64> toInteger(const QVariant &value);
    static std::optional<double> toReal(const QVariant &value);
    static std::optional<bool> toBool(const QVariant &value);
    static std::optional<QString> toText(const QVariant &value);
    static std::optional<QStringList> toTextList(const QVariant &value);

    // Moves an unreadable file aside under a new name and returns that name
    // (empty when the move failed).
    static QString moveAside(const QString &path);
    // Copies a damaged file aside under a new name (atomically) and leaves
    // it in place; returns the new name (empty when the copy failed). A
    // repair copies first and writes the repaired file over it after, so a
    // crash at any point leaves the damaged file or the repaired one.
    static QString copyAside(const QString &path);

    // True for the value types the store keeps.
    static bool isStorable(const QVariant &value);
    // Normalises a value to the store's types (int/qlonglong, bool, double,
    // QString, QStringList); returns an invalid QVariant when not storable.
    static QVariant normalise(const QVariant &value);
};
