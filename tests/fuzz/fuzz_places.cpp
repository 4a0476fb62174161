// The places service's answer, as the mosque finder reads and shows it.
#include "fuzz_support.h"

#include "features/finder/places_store.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (!document.isObject())
        return 0;
    // The list outlives a run. Clearing it first makes the loop below depend on the present input
    // alone, so a crash can be repeated from the saved input.
    PlacesStore::places().clear();
    PlacesStore::ingest(document.object().toVariantMap());
    for (const QVariantMap &place : PlacesStore::places()) {
        PlacesStore::distanceOf(place);
        PlacesStore::distanceText(place, QStringLiteral("km"));
        PlacesStore::distanceText(place, QStringLiteral("mi"));
        PlacesStore::directionsUrl(place, PlacesStore::googleMapsBase());
        PlacesStore::directionsUrl(place, PlacesStore::appleMapsBase());
        // The pair goes on to bearingTo as placeLocation gives it, with no test here of whether
        // the place carries usable coordinates.
        const auto [lat, lng] = PlacesStore::placeLocation(place);
        PlacesStore::bearingTo(lat, lng);
    }
    return 0;
}
