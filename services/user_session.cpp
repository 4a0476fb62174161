/*
 * Keeps the signed-in user's details in the preference store and announces changes to them.
 * Nothing is cached: getters read the store on each call, and setters write it and then bump one
 * shared notifier. Filling and resetting the session are built from those setters, so listeners
 * hear of them field by field.
 */
#include "user_session.h"

#include "core/prefs.h"

namespace {
// An absent entry reads as "", the same as a cleared one.
QString text(const char *key) { return Prefs::instance().getString(QString::fromLatin1(key)).value_or(QString()); }

void writeText(const char *key, const QString &value)
{
    // Stored before the bump, so a listener that reads back finds the new value. The bump comes
    // even when the value is unchanged.
    Prefs::instance().setString(QString::fromLatin1(key), value);
    UserSession::changed().bump();
}

// A field's value when it is a text, else "".
QString textField(const QVariantMap &document, const QString &field)
{
    const QVariant value = document.value(field);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

QString UserSession::userID() { return text("User_Id"); }
QString UserSession::fullName() { return text("User_FullName"); }
QString UserSession::email() { return text("User_Email"); }
QString UserSession::userName() { return text("User_UserName"); }
QString UserSession::profileURL() { return text("User_Profile_Url"); }
bool UserSession::checkIsUserLogin() { return Prefs::instance().getBool(QStringLiteral("User_Is_login")).value_or(false); }

void UserSession::setUserID(const QString &value) { writeText("User_Id", value); }
void UserSession::setFullName(const QString &value) { writeText("User_FullName", value); }
void UserSession::setEmail(const QString &value) { writeText("User_Email", value); }
void UserSession::setUserName(const QString &value) { writeText("User_UserName", value); }
void UserSession::setProfileURL(const QString &value) { writeText("User_Profile_Url", value); }

void UserSession::setCheckIsUserLogin(bool value)
{
    Prefs::instance().setBool(QStringLiteral("User_Is_login"), value);
    changed().bump();
}

// Fields missing from the document overwrite the old ones with "". The login flag is left alone;
// setCheckIsUserLogin sets it separately.
void UserSession::fillFrom(const QString &userId, const QVariantMap &document)
{
    setUserID(userId);
    // Trimming removes the joining space when one name is missing: "" and "Ali" give "Ali".
    setFullName((textField(document, QStringLiteral("user_first_name")) + QLatin1Char(' ')
                 + textField(document, QStringLiteral("user_last_name")))
                    .trimmed());
    setEmail(textField(document, QStringLiteral("user_email")));
    setProfileURL(textField(document, QStringLiteral("user_photo")));
    setUserName(textField(document, QStringLiteral("User_Name")));
}

void UserSession::resetSession()
{
    setUserID({});
    setFullName({});
    setEmail({});
    setUserName({});
    setProfileURL({});
    // Cleared last, so during the earlier bumps the flag can still read true beside an empty user
    // ID.
    setCheckIsUserLogin(false);
}

CounterNotifier &UserSession::changed()
{
    // Created on first use and shared by all callers, so setters bump the same object listeners
    // watch.
    static CounterNotifier notifier;
    return notifier;
}
