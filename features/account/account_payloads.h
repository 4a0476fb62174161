#pragma once

#include "base/ordered_json.h"

#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

// The user documents (collection users, id = uid) that the account screens
// write: full forms that replace the document and merge payloads that keep
// the fields they do not name. Pure functions: no input or output, every map
// built fresh, field order fixed.
namespace AccountPayloads {

// First name = the text before the first single space; last name = the
// remaining pieces joined by one space ("" for a one-word name).
QPair<QString, QString> splitFullName(const QString &fullName);
// The full name in lower case without spaces.
QString defaultUserNameFor(const QString &fullName);

OrderedJsonObject activeUserDoc(const QString &email, const QString &loginType, const QString &uid,
                                const QString &firstName = {}, const QString &lastName = {});
OrderedJsonObject signupNewUserDoc(const QString &email, const QString &fullName, const QString &uid);
OrderedJsonObject googleUserDoc(const QString &displayName, const QString &email, const QString &photoUrl,
                                const QString &uid);
OrderedJsonObject appleUserDoc(const QString &email, const QString &firstName, const QString &lastName,
                               const QString &photoUrl, const QString &uid);

OrderedJsonObject signupLinkAnonymousDoc(const QString &email, const QString &fullName, const QString &uid);
OrderedJsonObject loginUpdatedUserDoc(const QVariantMap &existing, const QString &email, const QString &loginType,
                                      const std::optional<OrderedJsonObject> &profile, const QString &uid);
OrderedJsonObject verifiedEmailUpdatedDoc(const QVariantMap &existing, const QString &fullName, const QString &uid,
                                          const QString &email);
OrderedJsonObject editProfileDoc(const QString &email, const QString &fullName, const QString &photoUrl,
                                 const QString &uid, const QString &userName);

// The sign-up form's first failing check, or nothing: a blank full name or
// an empty e-mail, password or confirmation; the terms not accepted; the
// passwords differing.
std::optional<QString> signupValidationError(const QString &confirmation, const QString &email, const QString &fullName,
                                             bool agreed, const QString &password);
// The profile editor's check of the trimmed full name and user name.
std::optional<QString> editProfileValidationError(const QString &fullName, const QString &userName);

// Whether a sign-in merge would change one of the compared fields.
bool hasUserDocChanged(const QVariantMap &before, const QVariantMap &after);
bool hasUserDocChanged(const QVariantMap &before, const OrderedJsonObject &after);

} // namespace AccountPayloads
