#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// Who may read and write what, the same table as cloud/firestore.rules and
// cloud/storage.rules, for the embedded backend:
// - users/<uid>: only by that uid;
// - a document holding `userID` or `sender_uuid`: only by that user (before
//   and after a write);
// - tasbih_data/<id> and quran_favorites/<id>: only by a signed-up
//   account (a provider account, or an e-mail account whose address is
//   verified), also to read or list them; an anonymous account or an
//   unverified address is refused;
// - tasbih_data/<id>: its device tallies ("beads_<device>") and their base
//   ("beadsBase") are whole numbers within kMaxTally either way;
// - quran_favorites/<id>: a new one's id starts with "<uid>_";
// - any other document: any signed-in user;
// - a document in a sub-collection ("chatroomTest/<room>/messages/<id>"):
//   besides its own rule, only by the owner of the top-level document above
//   it, when that one names an owner;
// - files user_profiles/<uid>.jpg: only by their owner, at most 5 MiB; HolyQuran/...:
//   read by any signed-in user; nothing else.
// Nobody signed in (an empty uid) may do nothing.
// Who calls: the signed-in user ("" for nobody) and whether the account is
// signed up (see above).
struct CloudCaller
{
    QString uid;
    bool signedUp = false;
};

namespace CloudAccessRules {
// The largest profile photo accepted.
constexpr qsizetype kMaxProfilePhotoBytes = 5 * 1024 * 1024;
// The largest tally, either way: the exact range of a double.
constexpr qint64 kMaxTally = 9007199254740991LL;
bool mayReadDocument(const CloudCaller &caller, const QString &path, const std::optional<QVariantMap> &stored);
// Whether the caller may list a collection at all (each document listed
// must then be readable too).
bool mayQuery(const CloudCaller &caller, const QString &collection);
// incoming is nothing for a delete.
bool mayWriteDocument(const CloudCaller &caller, const QString &path, const std::optional<QVariantMap> &stored,
                      const std::optional<QVariantMap> &incoming);
// Whether uid may read or write below a top-level document as stored
// (nothing: it does not exist).
bool mayUseBelowDocument(const QString &uid, const std::optional<QVariantMap> &top);
bool mayReadFile(const QString &uid, const QString &path);
bool mayWriteFile(const QString &uid, const QString &path);
} // namespace CloudAccessRules
