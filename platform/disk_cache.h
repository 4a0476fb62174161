#pragma once

#include <QString>
#include <QtGlobal>

// The app's caches: one folder per kind under AppDirectories::cacheDir(),
// each with a size cap. Pruning removes the least recently written files
// until the folder is under its cap; a file written again (a tile fetched
// anew) counts as new.
class DiskCache
{
public:
    enum class Kind { Tiles, Pictures, Recitations, CloudFiles };

    // The folder of a kind, created when missing.
    static QString folder(Kind kind);
    static qint64 capBytes(Kind kind);

    // Removes the oldest files of `path` (searched recursively) until the
    // total is at most `maxBytes`. Returns the bytes removed.
    static qint64 prune(const QString &path, qint64 maxBytes);
    static qint64 prune(Kind kind) { return prune(folder(kind), capBytes(kind)); }

    // Called after a file of `kind` was written: prunes that folder once
    // every few writes, so a long map session stays within the cap.
    static void noteWritten(Kind kind);

    // At start-up: every folder to its cap, and the caches that earlier
    // versions kept under the data folder's tmp/ removed (they are caches:
    // nothing there is the user's).
    static void pruneAll();
};
