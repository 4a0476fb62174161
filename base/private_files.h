#pragma once

#include <QString>
#include <QStringList>

// The modes of what the app keeps: its folders open to the user only
// (0700) and its files readable and writable by the user only (0600),
// whatever umask the process was started with. Only what the app creates,
// or a folder known to be the app's own, is ever given these modes.
namespace PrivateFiles {

// From now on every file and folder this process creates (Qt, SQLite or
// any library) gets no rights for group and others.
void restrictNewFiles();

// Creates the folder and the parents it lacks, each new one 0700; a folder
// that exists keeps its mode. False when the folder is not there after.
bool makeFolder(const QString &path);

// Takes the rights of group and others from the folder and from every
// folder and file below it (0755 becomes 0700, 0644 becomes 0600). Links
// are not followed and what belongs to another user is left alone.
// Returns how many entries changed; the paths that could not be changed
// go to failed.
int restrictTree(const QString &root, QStringList *failed = nullptr);

// The mode bits of group and others (mode & 077) of the path itself, not
// following a link; 0 when the path is missing.
int rightsOfOthers(const QString &path);

} // namespace PrivateFiles
