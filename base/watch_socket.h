#pragma once

#include <QString>
#include <QtGlobal>

// The host's local sockets (the watch's, and the one later launches hand
// over to) live in a folder only this user can enter, so no other user can
// take their names first or open them: $XDG_RUNTIME_DIR when it is set to
// such a folder, else "sumavel-<uid>" in the temporary folder, made with
// mode 0700. Each side also checks that the process at the other end runs
// as this user.

// That folder, made when needed; empty, with the reason in *error, when it
// is not a directory of this user's that only they can enter (another user
// made it first, or it is a link).
QString privateSocketDir(QString *error = nullptr);

// The full path of the socket `name` in that folder; empty (error set) when
// the folder cannot be used.
QString privateSocketPath(const QString &name, QString *error = nullptr);

// Whether the process at the other end of a connected local socket (its
// descriptor) runs as this user.
bool socketPeerIsThisUser(qintptr descriptor);

// The socket on which the host answers the watch companion for one data
// folder: "sumavel-watch-" and the first twelve hex digits of the SHA-1 of
// the folder's absolute path, in privateSocketDir(). The host listens on it
// and the watch connects to it, so both compute it here. Empty (error set)
// when the folder cannot be used.
QString watchSocketName(const QString &dataDir, QString *error = nullptr);

// The longest line either side of the watch exchange accepts, newline excluded.
inline constexpr qint64 kWatchLineLimit = 64 * 1024;
