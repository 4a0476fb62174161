#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Removes everything the cloud keeps of a user before the account goes:
// the user document, the tasbihs, the favourite verses, the assistant's
// rooms with their messages and the profile photo. Each failure is logged
// and the removal goes on; the number of failures is the result.
namespace AccountDataRemoval {
QCoro::Task<int> removeAll(QString uid);
QString photoPath(const QString &uid);
} // namespace AccountDataRemoval
