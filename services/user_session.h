#pragma once

#include "core/counter_notifier.h"

#include <QString>
#include <QVariantMap>

// The signed-in user's record, cached in the preference store so that the
// account, tasbih and finder screens read it without touching the cloud.
// Every write adds 1 to changed().
class UserSession
{
public:
    static QString userID();
    static QString fullName();
    static QString email();
    static QString userName();
    static QString profileURL();
    static bool checkIsUserLogin();

    static void setUserID(const QString &value);
    static void setFullName(const QString &value);
    static void setEmail(const QString &value);
    static void setUserName(const QString &value);
    static void setProfileURL(const QString &value);
    static void setCheckIsUserLogin(bool value);

    // Fills the five texts from a user document; the signed-in flag stays.
    static void fillFrom(const QString &userId, const QVariantMap &document);
    // Empties the five texts and clears the signed-in flag (six changes).
    static void resetSession();

    static CounterNotifier &changed();
};
