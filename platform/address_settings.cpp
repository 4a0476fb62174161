/*
 * Answers name lookups from a fixed table that pairs each setting name with its build-time value,
 * with a replaceable layer on top. Reads check the table first, then the process-wide map of
 * overrides, and fall back to the built value. Writes pass the same table check, so the map holds
 * known names only. The map has no lock, so callers on several threads must synchronize.
 */
#include "address_settings.h"

#include "build_settings.h"

#include <QHash>

namespace {
struct Entry
{
    const char *name;
    const char *built;
};

// The one list of what can be read and replaced: a constant without a row here is unknown to every
// function below. The row order is also the order of names() and of the list in the error text.
const Entry kEntries[] = {
    {AddressSettings::kPlacesBaseUrl, BuildSettings::placesBaseUrl},
    {AddressSettings::kPlacesNewBaseUrl, BuildSettings::placesNewBaseUrl},
    {AddressSettings::kPlacesClassicBaseUrl, BuildSettings::placesClassicBaseUrl},
    {AddressSettings::kAppleMapsUrl, BuildSettings::appleMapsUrl},
    {AddressSettings::kGoogleMapsUrl, BuildSettings::googleMapsUrl},
    {AddressSettings::kPartnerUrl, BuildSettings::partnerUrl},
    {AddressSettings::kTilesStandard, BuildSettings::tilesStandard},
    {AddressSettings::kTilesSatellite, BuildSettings::tilesSatellite},
    {AddressSettings::kTilesHybrid, BuildSettings::tilesHybrid},
    {AddressSettings::kReachabilityHost, BuildSettings::reachabilityHost},
    {AddressSettings::kStoreLookupUrl, BuildSettings::storeLookupUrl},
    {AddressSettings::kStorePage, BuildSettings::storePage},
    {AddressSettings::kStoreReviewPage, BuildSettings::storeReviewPage},
    {AddressSettings::kDeveloperPage, BuildSettings::developerPage},
    {AddressSettings::kAboutUsUrl, BuildSettings::aboutUsUrl},
    {AddressSettings::kFacebookAppLink, BuildSettings::facebookAppLink},
    {AddressSettings::kFacebookUrl, BuildSettings::facebookUrl},
    {AddressSettings::kInstagramAppLink, BuildSettings::instagramAppLink},
    {AddressSettings::kInstagramUrl, BuildSettings::instagramUrl},
    {AddressSettings::kTwitterAppLink, BuildSettings::twitterAppLink},
    {AddressSettings::kTwitterUrl, BuildSettings::twitterUrl},
    {AddressSettings::kPrivacyUrl, BuildSettings::privacyUrl},
    {AddressSettings::kWebSearchUrl, BuildSettings::webSearchUrl},
    {AddressSettings::kAssistantUrl, BuildSettings::assistantUrl},
    {AddressSettings::kBooksHost, BuildSettings::booksHost},
    {AddressSettings::kBookFileIds, BuildSettings::bookFileIds},
};

// Built on first use, so it is ready even for a caller that runs during static initialization.
QHash<QString, QString> &overrides()
{
    static QHash<QString, QString> values;
    return values;
}

// Exact, case-sensitive match. The pointer leads into the static table and stays valid for the
// whole process; null means an unknown name.
const Entry *find(const QString &name)
{
    for (const Entry &entry : kEntries)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}
} // namespace

namespace AddressSettings {

QStringList names()
{
    QStringList list;
    for (const Entry &entry : kEntries)
        list << QString::fromLatin1(entry.name);
    return list;
}

QString value(const char *name)
{
    return value(QString::fromLatin1(name));
}

QString value(const QString &name)
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    // Presence decides, not content: a setting overridden with an empty string reads as empty and
    // does not fall back to the built value.
    if (const auto it = overrides().constFind(name); it != overrides().cend())
        return *it;
    return QString::fromUtf8(entry->built);
}

bool isKnown(const QString &name, QString *error)
{
    if (find(name))
        return true;
    // The suffix only picks the wording: a name such as ABC_KEY is refused as a key, ABC as
    // unknown with the full list of names.
    if (error)
        *error = name.endsWith(QLatin1String("_KEY"))
            ? QStringLiteral("'%1' is a key, not an address: it cannot be set for a run").arg(name)
            : QStringLiteral("unknown setting '%1' (known: %2)").arg(name, names().join(QLatin1String(", ")));
    return false;
}

bool setOverride(const QString &name, const QString &value, QString *error)
{
    if (!isKnown(name, error))
        return false;
    // A second override of the same name replaces the first.
    overrides().insert(name, value);
    return true;
}

void clearOverrides()
{
    overrides().clear();
}

} // namespace AddressSettings
