/*
 * Builds the user documents for the ways of signing in, signing up and editing a profile, and
 * checks the two forms. Builders of a whole document go through fullForm(), which writes the
 * standard fields; the update builders lay new values over a copy of the existing document, and
 * the remaining two name just the fields to merge. hasUserDocChanged() compares two such documents
 * field by field, treating a wrongly typed value like a missing one.
 */
#include "account_payloads.h"

namespace {
// Fixes the variant's type to LongLong, one of the integer types integerOrZero() accepts.
QVariant integer(qint64 value) { return QVariant::fromValue<qint64>(value); }

// Inputs of fullForm(). The builders fill it by position, so reordering the members would silently
// swap texts of the same type.
struct FullForm
{
    QString uid;
    qint64 isActive = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString photo;
    QString loginType;
    // Unset leaves User_Name out of the document; an empty text writes the field as empty.
    std::optional<QString> userName;
};

OrderedJsonObject fullForm(const FullForm &form)
{
    OrderedJsonObject doc{
        {QStringLiteral("device_id"), QString()},
        {QStringLiteral("doc_id"), form.uid},
        {QStringLiteral("fcm_token"), QString()},
        {QStringLiteral("deviceType"), QStringLiteral("iOS")},
        {QStringLiteral("is_active"), integer(form.isActive)},
        {QStringLiteral("is_deleted"), integer(0)},
        {QStringLiteral("user_first_name"), form.firstName},
        {QStringLiteral("user_last_name"), form.lastName},
        {QStringLiteral("user_email"), form.email},
        {QStringLiteral("user_uuid"), form.uid},
        {QStringLiteral("user_photo"), form.photo},
        {QStringLiteral("login_type"), form.loginType},
    };
    if (form.userName)
        doc.insert(QStringLiteral("User_Name"), *form.userName);
    return doc;
}

// QVariantMap iterates by key, so the copied fields come out in key order, not in that of
// fullForm().
OrderedJsonObject copyOf(const QVariantMap &existing)
{
    OrderedJsonObject doc;
    for (auto it = existing.begin(); it != existing.end(); ++it)
        doc.insert(it.key(), it.value());
    return doc;
}

bool isText(const QVariant &value) { return value.metaType().id() == QMetaType::QString; }

QString textOrEmpty(const QVariant &value) { return isText(value) ? value.toString() : QString(); }

qint64 integerOrZero(const QVariant &value)
{
    // Tests the stored type rather than converting, so a text "1" counts as 0 as well.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return 0; // a real such as 1.0 is not an integer
    }
}
} // namespace

namespace AccountPayloads {

QPair<QString, QString> splitFullName(const QString &fullName)
{
    // "Ana Maria Silva" gives "Ana" and "Maria Silva". Empty pieces are kept: " Ana" gives an
    // empty first name and "Ana" as the last, and an empty text still yields one piece, so first()
    // is valid.
    const QStringList pieces = fullName.split(QLatin1Char(' '));
    return {pieces.first(), pieces.size() >= 2 ? pieces.mid(1).join(QLatin1Char(' ')) : QString()};
}

// "Ana Silva" becomes "anasilva"; tabs and other white space stay.
QString defaultUserNameFor(const QString &fullName) { return fullName.toLower().remove(QLatin1Char(' ')); }

OrderedJsonObject activeUserDoc(const QString &email, const QString &loginType, const QString &uid,
                                const QString &firstName, const QString &lastName)
{
    return fullForm({uid, 1, firstName, lastName, email, QString(), loginType, std::nullopt});
}

// The account starts with is_active 0; loginUpdatedUserDoc() and verifiedEmailUpdatedDoc() are
// what set it to 1.
OrderedJsonObject signupNewUserDoc(const QString &email, const QString &fullName, const QString &uid)
{
    const auto [first, last] = splitFullName(fullName);
    return fullForm({uid, 0, first, last, email, QString(), QStringLiteral("Email"), std::nullopt});
}

OrderedJsonObject googleUserDoc(const QString &displayName, const QString &email, const QString &photoUrl,
                                const QString &uid)
{
    const auto [first, last] = splitFullName(displayName);
    return fullForm({uid, 1, first, last, email, photoUrl, QStringLiteral("Google"), std::nullopt});
}

OrderedJsonObject appleUserDoc(const QString &email, const QString &firstName, const QString &lastName,
                               const QString &photoUrl, const QString &uid)
{
    // The last argument is an empty user name, not an unset one, so this full form alone carries
    // User_Name.
    return fullForm({uid, 1, firstName, lastName, email, photoUrl, QStringLiteral("Apple"), QString()});
}

// Leaves out is_active, doc_id and the photo, so a merge keeps whatever the document holds for
// them.
OrderedJsonObject signupLinkAnonymousDoc(const QString &email, const QString &fullName, const QString &uid)
{
    const auto [first, last] = splitFullName(fullName);
    return OrderedJsonObject{
        {QStringLiteral("user_first_name"), first},
        {QStringLiteral("user_last_name"), last},
        {QStringLiteral("user_email"), email},
        {QStringLiteral("login_type"), QStringLiteral("Email")},
        {QStringLiteral("user_uuid"), uid},
    };
}

OrderedJsonObject loginUpdatedUserDoc(const QVariantMap &existing, const QString &email, const QString &loginType,
                                      const std::optional<OrderedJsonObject> &profile, const QString &uid)
{
    // Values of the existing document that are not named here survive, User_Name and is_deleted
    // among them.
    OrderedJsonObject doc = copyOf(existing);
    doc.insert(QStringLiteral("is_active"), integer(1));
    doc.insert(QStringLiteral("login_type"), loginType);
    doc.insert(QStringLiteral("user_email"), email);
    doc.insert(QStringLiteral("user_uuid"), uid);
    if (profile) {
        for (const QString &field :
             {QStringLiteral("user_first_name"), QStringLiteral("user_last_name"), QStringLiteral("user_photo")}) {
            // An empty text still replaces the existing name or photo; a value of another type
            // leaves it alone.
            if (isText(profile->value(field)))
                doc.insert(field, profile->value(field));
        }
    }
    return doc;
}

OrderedJsonObject verifiedEmailUpdatedDoc(const QVariantMap &existing, const QString &fullName, const QString &uid,
                                          const QString &email)
{
    OrderedJsonObject doc = copyOf(existing);
    // Splitting an empty name would blank both stored names, so they are left as they were.
    if (!fullName.isEmpty()) {
        const auto [first, last] = splitFullName(fullName);
        doc.insert(QStringLiteral("user_first_name"), first);
        doc.insert(QStringLiteral("user_last_name"), last);
    }
    doc.insert(QStringLiteral("user_email"), email);
    doc.insert(QStringLiteral("login_type"), QStringLiteral("Email"));
    doc.insert(QStringLiteral("is_active"), integer(1));
    doc.insert(QStringLiteral("user_uuid"), uid);
    return doc;
}

OrderedJsonObject editProfileDoc(const QString &email, const QString &fullName, const QString &photoUrl,
                                 const QString &uid, const QString &userName)
{
    const auto [first, last] = splitFullName(fullName);
    return OrderedJsonObject{
        {QStringLiteral("user_first_name"), first},
        {QStringLiteral("user_last_name"), last},
        {QStringLiteral("User_Name"), userName},
        {QStringLiteral("user_photo"), photoUrl},
        {QStringLiteral("user_email"), email},
        {QStringLiteral("doc_id"), uid},
    };
}

bool hasUserDocChanged(const QVariantMap &before, const QVariantMap &after)
{
    // A missing is_active equals 0, so adding it as 0 is no change, while going from 0 to 1 is. A
    // stored 1.0 reads as 0 and so differs from the integer 1.
    if (integerOrZero(before.value(QStringLiteral("is_active"))) != integerOrZero(after.value(QStringLiteral("is_active"))))
        return true;
    // User_Name is not among the compared fields; a missing text equals an empty one.
    for (const QString &field : {QStringLiteral("login_type"), QStringLiteral("user_email"), QStringLiteral("user_uuid"),
                                 QStringLiteral("user_first_name"), QStringLiteral("user_last_name"),
                                 QStringLiteral("user_photo")}) {
        if (textOrEmpty(before.value(field)) != textOrEmpty(after.value(field)))
            return true;
    }
    return false;
}

bool hasUserDocChanged(const QVariantMap &before, const OrderedJsonObject &after)
{
    QVariantMap map;
    for (const auto &[key, value] : after.entries())
        map.insert(key, value);
    return hasUserDocChanged(before, map);
}

} // namespace AccountPayloads

namespace AccountPayloads {

std::optional<QString> signupValidationError(const QString &confirmation, const QString &email, const QString &fullName,
                                             bool agreed, const QString &password)
{
    // Just the name is trimmed: a password made of spaces passes this check.
    if (fullName.trimmed().isEmpty() || email.isEmpty() || password.isEmpty() || confirmation.isEmpty())
        return QStringLiteral("Please fill all fields.");
    if (!agreed)
        return QStringLiteral("Please accept the Terms of Service and Privacy Policy to continue.");
    if (password != confirmation)
        return QStringLiteral("Passwords do not match.");
    return std::nullopt;
}

std::optional<QString> editProfileValidationError(const QString &fullName, const QString &userName)
{
    if (fullName.trimmed().isEmpty())
        return QStringLiteral("Full name cannot be empty");
    if (userName.trimmed().isEmpty())
        return QStringLiteral("Username cannot be empty");
    return std::nullopt;
}

} // namespace AccountPayloads
