#pragma once

#include "base/ordered_json.h"

#include <QString>
#include <QVariantMap>
#include <chrono>
#include <qcoro/qcorotask.h>

// Small helpers the account screens share.
namespace AccountSupport {
// "users/<uid>".
QString userPath(const QString &uid);
// The fields of a document to write.
QVariantMap toMap(const OrderedJsonObject &document);
// A field's value when it is a text, else "".
QString textField(const QVariantMap &document, const QString &field);
// user_first_name, one space, user_last_name, trimmed.
QString fullNameOf(const QVariantMap &document);
QCoro::Task<void> wait(std::chrono::milliseconds duration);
// A route argument as C++ sees it: a JavaScript object from a view becomes a map.
QVariant plainArgument(const QVariant &argument);
} // namespace AccountSupport
