/*
 * Asks Prefs anew on each call and keeps nothing between calls; a missing setting counts as empty,
 * which picks the built-in key.
 */
#include "maps_key_service.h"

#include "build_settings.h"
#include "core/prefs.h"

QString MapsKeyService::builtInKey() { return QString::fromUtf8(BuildSettings::placesApiKey); }

QString MapsKeyService::apiKey() { return _apiKey(builtInKey()); }

QString MapsKeyService::_apiKey(const QString &builtIn)
{
    const QString stored = Prefs::instance().getString(QStringLiteral("place_api_key_ios")).value_or(QString());
    return stored.isEmpty() ? builtIn : stored;
}
