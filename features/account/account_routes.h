#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>
#include <functional>

// The argument of the login screen.
struct LoginArgs
{
    Q_GADGET
    Q_PROPERTY(bool isFromProfile MEMBER isFromProfile)
    Q_PROPERTY(bool presented MEMBER presented)
public:
    bool isFromProfile = false;
    std::function<void(bool)> onLogin; // called with true after a sign-in; may be empty
    bool presented = false;
};
Q_DECLARE_METATYPE(LoginArgs)

// A LoginArgs as it is; a map gives "presented" and "isFromProfile" (each
// true only for true) and, when "isFromProfile" is true, a login callback
// that does nothing; anything else the default record.
LoginArgs _loginArgs(const QVariant &argument);

// The argument of the e-mail verification screen.
struct EmailVerificationArgs
{
    Q_GADGET
    Q_PROPERTY(QString userEmail MEMBER userEmail)
    Q_PROPERTY(QString fullName MEMBER fullName)
    Q_PROPERTY(QString defaultUserName MEMBER defaultUserName)
    Q_PROPERTY(bool isLinkingAnonymous MEMBER isLinkingAnonymous)
public:
    QString userEmail;
    QString fullName;
    QString defaultUserName;
    bool isLinkingAnonymous = false;

    // An EmailVerificationArgs as it is; a map gives the three texts (empty
    // when missing or null) and "isLinkingAnonymous" (true only for true);
    // anything else empty texts and false.
    static EmailVerificationArgs from(const QVariant &argument);

    bool operator==(const EmailVerificationArgs &other) const = default;
};
Q_DECLARE_METATYPE(EmailVerificationArgs)

// login, signup, forgotPassword, emailVerification, profile, editProfile.
RouteMap accountRoutes();
