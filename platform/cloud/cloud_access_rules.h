#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// Who may read and write what, the same table as cloud/firestore.rules and
// cloud/storage.rules, for the embedded backend:
// - users/<uid>: only by that uid;
// - a document holding `userID` or `sender_uuid`: only by that user (before
//   and after a write);
// - any other document: any signed-in user;
// - files user_profiles/<uid>.jpg: only by their owner, at most 5 MiB; HolyQuran/...:
//   read by any signed-in user; nothing else.
// Nobody signed in (an empty uid) may do nothing.
namespace CloudAccessRules {
// The largest profile photo accepted.
constexpr qsizetype kMaxProfilePhotoBytes = 5 * 1024 * 1024;
bool mayReadDocument(const QString &uid, const QString &path, const std::optional<QVariantMap> &stored);
// incoming is nothing for a delete.
bool mayWriteDocument(const QString &uid, const QString &path, const std::optional<QVariantMap> &stored,
                      const std::optional<QVariantMap> &incoming);
bool mayReadFile(const QString &uid, const QString &path);
bool mayWriteFile(const QString &uid, const QString &path);
} // namespace CloudAccessRules
