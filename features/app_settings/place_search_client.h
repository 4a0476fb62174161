#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct HttpResponse;

// A place chosen by name on the place search page.
struct PickedPlace
{
    Q_GADGET
    Q_PROPERTY(double latitude MEMBER latitude)
    Q_PROPERTY(double longitude MEMBER longitude)
    Q_PROPERTY(QString formattedAddress MEMBER formattedAddress)
public:
    double latitude = 0;
    double longitude = 0;
    QString formattedAddress;              // "" when the service gives none
    std::optional<int> utcOffsetMinutes;   // nothing when the service gives none
    QByteArray timeZone;                   // IANA zone; the offline search's only

    bool operator==(const PickedPlace &) const = default;
};
Q_DECLARE_METATYPE(PickedPlace)

// One suggestion of the autocomplete.
struct PlacePrediction
{
    QString placeId;
    QString mainText;
    QString secondaryText;
    bool operator==(const PlacePrediction &) const = default;
};

// The places web service: autocomplete and details, each asked first of
// the newer interface and, when that fails in any way, of the classic one.
// The base addresses are address settings (scheme included; build settings
// that host --setting may replace); an empty one makes its interface fail
// at once. With both empty (the default) the search runs on the offline
// gazetteer instead: its towns as suggestions ("Lahore" above "Punjab,
// Pakistan"), and as details the town's position, "Lahore, Punjab,
// Pakistan", its zone and the offset from UTC in force now in that zone. Neither addresses, headers nor
// the key are ever logged.
class PlaceSearchClient
{
public:
    struct Session
    {
        QString apiKey;
        QString languageCode;
        QString sessionToken;
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
    };

    // Nothing when both interfaces fail.
    static QCoro::Task<std::optional<QList<PlacePrediction>>> autocomplete(QString query, Session session);
    // Nothing when both interfaces fail or give no usable position.
    static QCoro::Task<std::optional<PickedPlace>> details(QString placeId, Session session);

    // A new session token in the layout of a version-4 UUID.
    static QString newToken();

    static QString newerBaseUrl();
    static QString classicBaseUrl();
    // True when neither interface has an address: the gazetteer answers.
    static bool isOffline();
    static constexpr int kOfflineResults = 10;
    // Points both interfaces elsewhere (a local test server); empty texts
    // restore the build settings.
    static void setBaseUrls(const QString &newer, const QString &classic);

    // Readers of one answer each; nothing when it does not count.
    static std::optional<QList<PlacePrediction>> _readNewerAutocomplete(const HttpResponse &response);
    static std::optional<QList<PlacePrediction>> _readClassicAutocomplete(const HttpResponse &response);
    static std::optional<PickedPlace> _readNewerDetails(const HttpResponse &response);
    static std::optional<PickedPlace> _readClassicDetails(const HttpResponse &response);
    // The gazetteer's answers; nothing for a place id it did not give.
    static QList<PlacePrediction> offlineAutocomplete(const QString &query);
    static std::optional<PickedPlace> offlineDetails(const QString &placeId);
};
