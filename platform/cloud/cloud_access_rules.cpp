/*
 * Decides each access from the caller, the path and the document's contents, without reading or
 * changing any store itself. Document checks run in a fixed order: an empty uid is refused, a
 * users path is settled at once, then the signed-up requirement, ownership and, for writes,
 * content follow. The caller has to supply the stored document, since ownership is judged from its
 * fields.
 */
#include "cloud_access_rules.h"

#include "cloud_value.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kUsers = QStringLiteral("users");

bool ownedBy(const QVariantMap &data, const QString &uid)
{
    // A document with neither field belongs to nobody and passes; with both, both must match. A
    // field holding anything but a string, such as the number 7, fails even if its text would
    // equal the uid.
    for (const QString &field : {QStringLiteral("userID"), QStringLiteral("sender_uuid")}) {
        const auto it = data.constFind(field);
        if (it != data.constEnd() && !(it->metaType().id() == QMetaType::QString && it->toString() == uid))
            return false;
    }
    return true;
}

// A counter's device tallies ("beads_<device>") and their base: whole
// numbers within the exact range of a double.
bool validTallies(const QVariantMap &data)
{
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("beads_")) && it.key() != QLatin1String("beadsBase"))
            continue;
        if (!CloudValue::isInteger(it.value()))
            return false;
        const qint64 value = it.value().toLongLong();
        // The limit is 2^53 - 1, so 9007199254740991 passes and 9007199254740992 is refused.
        if (value < -CloudAccessRules::kMaxTally || value > CloudAccessRules::kMaxTally)
            return false;
    }
    return true;
}

// What a collection's documents must hold, past their owner.
bool validContent(const QString &uid, const QString &path, const std::optional<QVariantMap> &stored,
                  const QVariantMap &incoming)
{
    const QString collection = path.section(QLatin1Char('/'), 0, 0);
    if (collection == QLatin1String("tasbih_data"))
        return validTallies(incoming);
    // A favourite's id starts with its owner's uid: nobody takes an id
    // that another user's upload will need.
    if (collection == QLatin1String("quran_favorites") && !stored)
        return path.count(QLatin1Char('/')) == 1
               && path.section(QLatin1Char('/'), 1).startsWith(uid + QLatin1Char('_'));
    return true;
}

// Counters and favourites are kept for signed-up accounts only.
bool needsSignedUp(const QString &path)
{
    const QString collection = path.section(QLatin1Char('/'), 0, 0);
    return collection == QLatin1String("tasbih_data") || collection == QLatin1String("quran_favorites");
}

// users/<uid> belongs to uid; anything below users/ is closed.
std::optional<bool> userDocumentRule(const QString &uid, const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    // No value means that the other rules decide; a returned true or false is final, so the
    // document's owner fields are not consulted.
    if (segments.first() != kUsers)
        return std::nullopt;
    return segments.size() == 2 && segments.at(1) == uid;
}
} // namespace

namespace CloudAccessRules {

bool mayReadDocument(const CloudCaller &caller, const QString &path, const std::optional<QVariantMap> &stored)
{
    const QString &uid = caller.uid;
    if (uid.isEmpty())
        return false;
    if (const auto rule = userDocumentRule(uid, path))
        return *rule;
    if (needsSignedUp(path) && !caller.signedUp)
        return false;
    // A missing document may be read, so the caller can learn that it does not exist.
    return !stored || ownedBy(*stored, uid);
}

bool mayQuery(const CloudCaller &caller, const QString &collection)
{
    return !caller.uid.isEmpty() && (!needsSignedUp(collection) || caller.signedUp);
}

bool mayWriteDocument(const CloudCaller &caller, const QString &path, const std::optional<QVariantMap> &stored,
                      const std::optional<QVariantMap> &incoming)
{
    const QString &uid = caller.uid;
    if (uid.isEmpty())
        return false;
    if (const auto rule = userDocumentRule(uid, path))
        return *rule;
    if (needsSignedUp(path) && !caller.signedUp)
        return false;
    // Checking both states stops a caller from taking over another user's document and from
    // handing its own to somebody else. A delete has no incoming data and rests on the stored
    // owner alone.
    return (!stored || ownedBy(*stored, uid)) && (!incoming || ownedBy(*incoming, uid))
           && (!incoming || validContent(uid, path, stored, *incoming));
}

bool mayUseBelowDocument(const QString &uid, const std::optional<QVariantMap> &top)
{
    return !uid.isEmpty() && (!top || ownedBy(*top, uid));
}

bool mayReadFile(const QString &uid, const QString &path)
{
    if (uid.isEmpty())
        return false;
    return path.startsWith(QLatin1String("HolyQuran/")) || mayWriteFile(uid, path);
}

bool mayWriteFile(const QString &uid, const QString &path)
{
    // The comparison ties the path to the caller, and the pattern limits the uid's characters: a
    // uid "a/b" would equal its own built path but fails here because of the slash.
    static const QRegularExpression name(QStringLiteral("^user_profiles/[A-Za-z0-9_-]+\\.jpg$"));
    return !uid.isEmpty() && path == QStringLiteral("user_profiles/") + uid + QStringLiteral(".jpg")
           && name.match(path).hasMatch();
}

} // namespace CloudAccessRules
