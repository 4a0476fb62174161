#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>

// The argument of the web page: its title and address.
struct WebViewArgs
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString title;
    QString url;

    // A WebViewArgs as it is; a map gives "title" and "url" (each "" when
    // missing); any other argument counts as an empty map.
    static WebViewArgs fromArgs(const QVariant &argument);

    bool operator==(const WebViewArgs &other) const = default;
};
Q_DECLARE_METATYPE(WebViewArgs)

// settings, info, webView, privacy, themeColor, rateApp and appUpdate.
RouteMap appSettingsRoutes();
