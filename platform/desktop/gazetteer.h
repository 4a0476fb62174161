#pragma once

#include "gazetteer_index.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// The offline gazetteer of the desktop build: GeoNames towns of 1000+
// people with their first-level region, country, population, time zone and
// alternate names
// (assets/geo/cities.bin, made by scripts/build_gazetteer.mjs); the nearest
// town to a position by great-circle distance, found through a grid of
// 1-degree cells; and towns by the start of their name.
//
// The app reads the towns in place from the index made of that file at
// build time (gazetteer_index.h), embedded uncompressed: loading checks the
// header and the bounds of its sections only, and each town's record is
// checked where it is read (a bad one is skipped, logged once). Only the
// pages a lookup reads become resident.
class Gazetteer
{
public:
    struct Place
    {
        QString name;
        QString countryCode; // ISO 3166-1 alpha-2 (XK for Kosovo)
        QString country;     // English name
        QString region;      // first-level region's English name; may be empty
        double latitude = 0;
        double longitude = 0;
        double distanceMetres = 0; // from the asked position
        quint32 population = 0;
        QByteArray timeZone; // IANA identifier, e.g. "Asia/Karachi"
    };

    // The index of the shipped towns.
    static constexpr auto kAssetPath = ":/assets/geo/cities.idx";

    // The process-wide gazetteer, loaded from the asset on first use.
    static Gazetteer &shared();
    // The shared gazetteer for a caller on the UI thread: when it is not
    // loaded yet, it is loaded on a worker thread (started by the first
    // caller) while the UI thread goes on, and the call resumes when the
    // load has ended. Nothing loads it before a place is first asked for.
    static QCoro::Task<const Gazetteer *> whenLoaded();

    // The nearest town as nearest() gives it, looked up in the shared
    // gazetteer on a worker thread (loaded there first when it is not yet):
    // the calling (UI) thread goes on meanwhile.
    static QCoro::Task<std::optional<Place>> nearestOffThread(double latitude, double longitude,
                                                              double maxDistanceMetres);

    // Sorts the shared gazetteer's names for the search on a worker thread
    // (loading it first when it is not yet), so that the first keystroke
    // does not wait for it on the UI thread; a search meanwhile waits for
    // that sort rather than doing it again.
    static void prepareSearch();

    // Replaces the contents with the file's: an index (read in place when
    // it is an uncompressed resource) or a towns file (turned into an index
    // in memory). On failure the gazetteer is empty and the error says why.
    bool load(const QString &path, QString *error = nullptr);
    bool isEmpty() const { return m_towns == 0; }
    int size() const { return m_towns; }
    int countryCount() const { return int(m_countryCodes.size()); }

    // The town nearest to the position, no farther than the limit; nothing
    // when there is none (or the position is not a valid one).
    std::optional<Place> nearest(double latitude, double longitude,
                                 double maxDistanceMetres = std::numeric_limits<double>::infinity()) const;
    // Index of that town, or -1.
    int nearestIndex(double latitude, double longitude,
                     double maxDistanceMetres = std::numeric_limits<double>::infinity()) const;
    // Town by index, distance measured from the given position; an empty
    // place for an index out of range or a bad record.
    Place place(int index, double fromLatitude = 0, double fromLongitude = 0) const;
    // The English name of a country code; empty when unknown.
    QString countryName(const QString &code) const;

    // Towns whose name starts with the query, best first, at most limit of
    // them. A town's alternate names count as its name ("Munich", "München",
    // "Makkah", "مكة", "لاہور"). Letters match without regard to case,
    // accents and the Arabic script's letter variants ("sao" finds São
    // Paulo) and a word inside a name matches too ("paulo"). After a
    // comma, or after the words of a name, the rest narrows the towns to
    // countries whose name or code starts with it ("lahore, pak", "lahore
    // pakistan"); a query that starts a country's name also gives that
    // country's largest towns. Order: the whole name equal to the query,
    // then the name starting with it, then a word of it, then the country
    // alone; within each, more people first. A town whose name, region
    // and country are those of a town before it is left out: no two rows
    // read alike. The first search sorts the names, folded when the index
    // was made (some tens of milliseconds).
    QList<int> search(const QString &query, int limit = 10) const;
    // The text a search compares (GazetteerIndex::folded).
    static QString folded(const QString &text) { return GazetteerIndex::folded(text); }

    // Great-circle distance on the mean Earth sphere (6371008.8 m).
    static double greatCircleMetres(double lat1, double lng1, double lat2, double lng2);

private:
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
    // Takes the index's bytes (kept alive by the caller or m_owned) when
    // its header and sections hold together.
    bool attach(const char *data, qsizetype size, QString *why);
    const SearchIndex &searchIndex() const;

    // The index's bytes from an offset from its start.
    const char *at(qsizetype offset) const { return m_data + offset; }
    // Town i's record when it holds together; a bad one is logged once.
    bool record(int i, GazetteerIndex::Record *r) const;
    // Whether a record read from the grid holds together; logged once if not.
    bool recordOk(const GazetteerIndex::Record &r, qsizetype offset) const;
    // The offset of the nearest town's record, or -1.
    qsizetype nearestRecord(double latitude, double longitude, double maxDistanceMetres) const;
    Place placeOf(const GazetteerIndex::Record &r, double fromLatitude, double fromLongitude) const;
    // Fields of a town whose record was found good.
    quint32 populationOf(int i) const;
    quint16 countryOf(int i) const;
    // Whether two such towns read alike: name, region and country.
    bool sameRow(int a, int b) const;
    // Logs a bad part of the index, once per part.
    enum class BadPart { Town, Cell, Entry, Names };
    void reportBad(BadPart part, qint64 number) const;

    QByteArray m_owned; // the index when it is not read in place
    int m_towns = 0;
    const char *m_data = nullptr;
    qsizetype m_recordOf = 0; // offsets of the sections used after loading
    qsizetype m_rowStart = 0;
    qsizetype m_gridBegin = 0;
    qsizetype m_gridEnd = 0;
    qsizetype m_namesBegin = 0;
    qsizetype m_namesEnd = 0;
    QList<QByteArray> m_zones;
    QStringList m_regions;
    QStringList m_countryCodes;
    QStringList m_countryNames;
    mutable QMutex m_searchMutex; // guards the making of m_search
    mutable std::unique_ptr<SearchIndex> m_search;
    mutable QMutex m_reportedMutex;
    mutable QSet<qint64> m_reported;
};
