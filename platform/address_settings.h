#pragma once

#include <QString>
#include <QStringList>

// The addresses of outside services, read from the build settings. For one
// run the host may replace any of them (host --setting NAME=VALUE), for
// example to point the places search at a local fixture server. Keys and
// other secrets are not addresses: they cannot be replaced this way.
namespace AddressSettings {

inline constexpr auto kPlacesBaseUrl = "SUMAVEL_PLACES_BASE_URL";
inline constexpr auto kPlacesNewBaseUrl = "SUMAVEL_PLACES_NEW_BASE_URL";
inline constexpr auto kPlacesClassicBaseUrl = "SUMAVEL_PLACES_CLASSIC_BASE_URL";
inline constexpr auto kAppleMapsUrl = "SUMAVEL_APPLE_MAPS_URL";
inline constexpr auto kGoogleMapsUrl = "SUMAVEL_GOOGLE_MAPS_URL";
inline constexpr auto kPartnerUrl = "SUMAVEL_PARTNER_URL";
inline constexpr auto kTilesStandard = "SUMAVEL_TILES_STANDARD";
inline constexpr auto kTilesSatellite = "SUMAVEL_TILES_SATELLITE";
inline constexpr auto kTilesHybrid = "SUMAVEL_TILES_HYBRID";
inline constexpr auto kReachabilityHost = "SUMAVEL_REACHABILITY_HOST";
inline constexpr auto kStoreLookupUrl = "SUMAVEL_STORE_LOOKUP_URL";
inline constexpr auto kStorePage = "SUMAVEL_STORE_PAGE";
inline constexpr auto kStoreReviewPage = "SUMAVEL_STORE_REVIEW_PAGE";
inline constexpr auto kDeveloperPage = "SUMAVEL_DEVELOPER_PAGE";
inline constexpr auto kAboutUsUrl = "SUMAVEL_ABOUT_US_URL";
inline constexpr auto kFacebookAppLink = "SUMAVEL_FACEBOOK_APP_LINK";
inline constexpr auto kFacebookUrl = "SUMAVEL_FACEBOOK_URL";
inline constexpr auto kInstagramAppLink = "SUMAVEL_INSTAGRAM_APP_LINK";
inline constexpr auto kInstagramUrl = "SUMAVEL_INSTAGRAM_URL";
inline constexpr auto kTwitterAppLink = "SUMAVEL_TWITTER_APP_LINK";
inline constexpr auto kTwitterUrl = "SUMAVEL_TWITTER_URL";
inline constexpr auto kPrivacyUrl = "SUMAVEL_PRIVACY_URL";
inline constexpr auto kWebSearchUrl = "SUMAVEL_WEB_SEARCH_URL";
inline constexpr auto kAssistantUrl = "SUMAVEL_ASSISTANT_URL";
inline constexpr auto kBooksHost = "SUMAVEL_BOOKS_HOST";
inline constexpr auto kBookFileIds = "SUMAVEL_BOOK_FILE_IDS";

// Every name that can be read and replaced, in a fixed order.
QStringList names();
// The replaced value when there is one, else the build setting; empty for
// a name that is not an address setting.
QString value(const char *name);
QString value(const QString &name);
// True for an address setting; else false with the reason in error.
bool isKnown(const QString &name, QString *error = nullptr);
// Replaces a setting for this run. False, with the reason in error, for a
// name that is not an address setting (a key among them).
bool setOverride(const QString &name, const QString &value, QString *error = nullptr);
void clearOverrides();

} // namespace AddressSettings
