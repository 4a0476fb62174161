#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QList>
#include <limits>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// The offline gazetteer of the desktop build: GeoNames towns of 1000+
// people with their country, population and time zone
// (assets/geo/cities.bin, made by scripts/build_gazetteer.mjs); the nearest
// town to a position by great-circle distance, found through a grid of
// 1-degree cells; and towns by the start of their name.
class Gazetteer
{
public:
    struct Place
    {
        QString name;
        QString countryCode; // ISO 3166-1 alpha-2 (XK for Kosovo)
        QString country;     // English name
        double latitude = 0;
        double longitude = 0;
        double distanceMetres = 0; // from the asked position
        quint32 population = 0;
        QByteArray timeZone; // IANA identifier, e.g. "Asia/Karachi"
    };

    static constexpr auto kAssetPath = ":/assets/geo/cities.bin";

    // The process-wide gazetteer, loaded from the asset on first use.
    static Gazetteer &shared();
    // The shared gazetteer for a caller on the UI thread: when it is not
    // loaded yet, it is loaded on a worker thread (started by the first
    // caller) while the UI thread goes on, and the call resumes when the
    // load has ended. Nothing loads it before a place is first asked for.
    static QCoro::Task<const Gazetteer *> whenLoaded();

    // Replaces the contents with the file's; on failure the gazetteer is
    // empty and the error says why.
    bool load(const QString &path, QString *error = nullptr);
    bool isEmpty() const { return m_lat.empty(); }
    int size() const { return int(m_lat.size()); }
    int countryCount() const { return int(m_countryCodes.size()); }

    // The town nearest to the position, no farther than the limit; nothing
    // when there is none (or the position is not a valid one).
    std::optional<Place> nearest(double latitude, double longitude,
                                 double maxDistanceMetres = std::numeric_limits<double>::infinity()) const;
    // Index of that town, or -1.
    int nearestIndex(double latitude, double longitude,
                     double maxDistanceMetres = std::numeric_limits<double>::infinity()) const;
    // Town by index, distance measured from the given position.
    Place place(int index, double fromLatitude = 0, double fromLongitude = 0) const;
    // The English name of a country code; empty when unknown.
    QString countryName(const QString &code) const;

    // Towns whose name starts with the query, best first, at most limit of
    // them. Letters match without regard to case and accents ("sao" finds
    // São Paulo) and a word inside a name matches too ("paulo"). After a
    // comma, or after the words of a name, the rest narrows the towns to
    // countries whose name or code starts with it ("lahore, pak", "lahore
    // pakistan"); a query that starts a country's name also gives that
    // country's largest towns. Order: the whole name equal to the query,
    // then the name starting with it, then a word of it, then the country
    // alone; within each, more people first. The first search builds an
    // index of the names (some tens of milliseconds).
    QList<int> search(const QString &query, int limit = 10) const;
    // The text a search compares: case folded, accents and marks taken
    // off, punctuation a blank, blanks collapsed and trimmed.
    static QString folded(const QString &text);

    // Great-circle distance on the mean Earth sphere (6371008.8 m).
    static double greatCircleMetres(double lat1, double lng1, double lat2, double lng2);

private:
    static constexpr int kRows = 180;
    static constexpr int kCols = 360;

    struct SearchKey
    {
        quint32 offset; // into m_keyText
        quint16 length;
        quint8 tier;    // 0 the whole name, 1 a later word of it
        quint32 town;
    };
    struct SearchIndex
    {
        QByteArray keyText;                   // folded UTF-8, back to back
        std::vector<SearchKey> keys;          // sorted by their text
        QStringList countryKeys;              // folded country names
        std::vector<std::vector<quint32>> townsByCountry; // most people first
    };

    void clear();
    void buildGrid();
    const SearchIndex &searchIndex() const;
    // sin²(θ/2) of the angle θ between a town and a unit vector: a quarter
    // of the squared chord, so no trigonometry per town.
    double haversineTerm(int index, const double point[3]) const;

    std::vector<double> m_lat;    // degrees
    std::vector<double> m_lng;    // degrees
    std::vector<double> m_xyz;    // unit vectors, three per town
    std::vector<quint32> m_nameOffset;
    std::vector<quint8> m_nameLength;
    std::vector<quint16> m_country;
    std::vector<quint16> m_zone;
    std::vector<quint32> m_population;
    QByteArray m_names; // UTF-8, back to back
    QList<QByteArray> m_zones;
    QStringList m_countryCodes;
    QStringList m_countryNames;
    std::vector<quint32> m_cellStart; // kRows * kCols + 1 offsets into m_cellItems
    std::vector<quint32> m_cellItems;
    mutable std::unique_ptr<SearchIndex> m_search;
};
