#pragma once

#include <QString>

// The key of the places web service: the remotely configured value kept in
// place_api_key_ios when it is not empty, else the built-in key (the build
// setting SUMAVEL_PLACES_API_KEY, empty unless the build sets it). The key
// is never written to the log.
class MapsKeyService
{
public:
    static QString apiKey();
    static QString builtInKey();
    // The choice itself, with the built-in key given.
    static QString _apiKey(const QString &builtIn);
};
