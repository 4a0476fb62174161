#pragma once

#include <QString>

// The name of the local socket on which the host answers the watch
// companion for one data folder: "sumavel-watch-" and the first twelve hex
// digits of the SHA-1 of the folder's absolute path. The host listens on it
// and the watch connects to it, so both compute it here.
QString watchSocketName(const QString &dataDir);

// The longest line either side of the watch exchange accepts, newline excluded.
inline constexpr qint64 kWatchLineLimit = 64 * 1024;
