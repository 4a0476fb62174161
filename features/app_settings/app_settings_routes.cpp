/*
 * Ties each settings route to its QML page. The web page is the only one that takes an argument,
 * which is brought into one fixed type before the page gets it; the others are built with whatever
 * they are passed left out.
 */
#include "app_settings_routes.h"

#include "core/navigation/route_args.h"

WebViewArgs WebViewArgs::fromArgs(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<WebViewArgs>(argument))
        return *same;
    const QVariantMap map = RouteArgs::toMap(argument);
    WebViewArgs args;
    // A missing key yields an invalid QVariant, which ends up as an empty text.
    args.title = RouteArgs::text(map.value(QStringLiteral("title"))).value_or(QString());
    args.url = RouteArgs::text(map.value(QStringLiteral("url"))).value_or(QString());
    return args;
}

RouteMap appSettingsRoutes()
{
    return {
        {AppRoute::settings, pageIgnoringArgs(QStringLiteral("features/app_settings/SettingsScreen.qml"))},
        {AppRoute::info, pageIgnoringArgs(QStringLiteral("features/app_settings/InfoScreen.qml"))},
        {AppRoute::webView, [](const QVariant &args) {
             // The conversion happens here, so the page receives a WebViewArgs whether the caller
             // passed one, a map or nothing.
             return RoutePage::of(QStringLiteral("features/app_settings/WebViewScreen.qml"),
                                  QVariant::fromValue(WebViewArgs::fromArgs(args)));
         }},
        {AppRoute::privacy, pageIgnoringArgs(QStringLiteral("features/app_settings/PrivacyScreen.qml"))},
        {AppRoute::themeColor, pageIgnoringArgs(QStringLiteral("features/app_settings/ThemeColorScreen.qml"))},
        {AppRoute::rateApp, pageIgnoringArgs(QStringLiteral("features/app_settings/RateAppScreen.qml"))},
        {AppRoute::appUpdate, pageIgnoringArgs(QStringLiteral("features/app_settings/AppUpdateScreen.qml"))},
    };
}
