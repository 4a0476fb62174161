/*
 * Turns the loose arguments of the account routes into typed records and maps each route to its
 * QML page. The login and verification routes pass their record on as a QVariant; the other four
 * ignore what they are given.
 */
#include "account_routes.h"

#include "core/navigation/route_args.h"

LoginArgs _loginArgs(const QVariant &argument)
{
    // A typed record keeps its own onLogin; the map form below has no key for a callback.
    if (const auto same = RouteArgs::record<LoginArgs>(argument))
        return *same;
    LoginArgs args;
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    args.presented = RouteArgs::isTrue(map.value(QStringLiteral("presented")));
    args.isFromProfile = RouteArgs::isTrue(map.value(QStringLiteral("isFromProfile")));
    // Puts a callable function where the default is empty, so a test of onLogin sees one, and
    // calling it has no effect.
    if (args.isFromProfile)
        args.onLogin = [](bool) {};
    return args;
}

EmailVerificationArgs EmailVerificationArgs::from(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<EmailVerificationArgs>(argument))
        return *same;
    EmailVerificationArgs args;
    // The default texts are null strings, while a map gives at least ""; isEmpty() holds for both
    // kinds, isNull() does not.
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    const auto text = [&map](const char *key) {
        return RouteArgs::text(map.value(QString::fromLatin1(key))).value_or(QStringLiteral(""));
    };
    args.userEmail = text("userEmail");
    args.fullName = text("fullName");
    args.defaultUserName = text("defaultUserName");
    args.isLinkingAnonymous = RouteArgs::isTrue(map.value(QStringLiteral("isLinkingAnonymous")));
    return args;
}

RouteMap accountRoutes()
{
    return {
        {AppRoute::login, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/account/LoginScreen.qml"), QVariant::fromValue(_loginArgs(args)));
         }},
        {AppRoute::signup, pageIgnoringArgs(QStringLiteral("features/account/SignupScreen.qml"))},
        {AppRoute::forgotPassword, pageIgnoringArgs(QStringLiteral("features/account/ForgotPasswordScreen.qml"))},
        {AppRoute::emailVerification, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/account/EmailVerificationScreen.qml"),
                                  QVariant::fromValue(EmailVerificationArgs::from(args)));
         }},
        {AppRoute::profile, pageIgnoringArgs(QStringLiteral("features/account/ProfileEntryScreen.qml"))},
        {AppRoute::editProfile, pageIgnoringArgs(QStringLiteral("features/account/EditProfileScreen.qml"))},
    };
}
