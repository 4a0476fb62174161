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
// alternate names (assets/geo/cities.bin, made by
// scripts/build_gazetteer.mjs from GeoNames' data, CC BY 4.0, and the zone
// boundaries of timezone-boundary-builder, ODbL, each town's zone checked
// against its country's zones in tzdata's zone.tab; sources, licences and
// the towns kept in a zone outside their country's list in
// assets/README.md); the nearest town to a position by great-circle
// distance, found through a grid of 1-degree cells; and towns by name.
//
// The app reads the towns in place from the index made of that file at
// build time (gazetteer_index.h), embedded uncompressed: loading checks the
// header and the bounds of its sections only, and each town's record and
// each search key is checked where it is read (a bad one is skipped, logged
// once). Only the pages a lookup reads become resident; the search's pages
// are given back by releaseSearch().
class Gazetteer
{
public:
    struct Place
    {
        QString name;
        QString countryCode; // ISO 3166-1 alpha-2 (XK for Kosovo)
        QString country;     // English name
        QString region;      // first-level region's English name; may be empty
        // What tells the town from others of its name, region and country
        // ("Rowan County", "12 km NE of Lexington"); empty for most towns.
        QString detail;
        double latitude = 0;
        double longitude = 0;
        double distanceMetres = 0; // from the asked position
        quint32 population = 0;
        QByteArray timeZone; // IANA identifier, e.g. "Asia/Karachi"
    };

    // The most parts after commas a query is read in.
    static constexpr int kMostParts = 8;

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

    // Readies the shared gazetteer for the search on a worker thread
    // (loading it first when it is not yet, and folding the names of
    // countries and regions), so that the first keystroke does not wait for
    // it on the UI thread.
    static void prepareSearch();
    // Gives back what the search of the shared gazetteer holds: its folded
    // names of countries and regions, and the resident pages of the index
    // from its grid on (when the index is read in place from the library's
    // file: a later lookup reads what it needs again). For the place search
    // page's close.
    static void releaseSearch();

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
    // them. A town's alternate names count too ("Munich", "München",
    // "Makkah", "مكة", "لاہور"). Letters match without regard to case,
    // accents and the Arabic script's letter variants ("sao" finds São
    // Paulo) and a word inside a name matches too ("paulo"). After a comma
    // the further parts, as a row shows them ("portland, oregon",
    // "morehead, rowan county, kentucky, united states", "lahore, pak"),
    // narrow the towns to those whose detail, region and country (or its
    // code) they start, in that order, each at most once and any left out;
    // a name, region or country with commas of its own ("Bonaire, Sint
    // Eustatius and Saba") reads as its pieces. Without a comma, the words
    // after the name may name the start of a country ("lahore pakistan").
    // Order, and within each tier more people first:
    //   a country's name as the whole query: that country's largest towns;
    //   the town's own name equal to the query; an alternate name equal to
    //   it; the own name starting with it; a later word of the own name
    //   starting with it; an alternate name (or a later word of one)
    //   starting with it; the start of a country's name: its largest towns.
    // Every town is a row of its own, whatever its label: towns that share
    // name, region and country differ in their detail.
    QList<int> search(const QString &query, int limit = 10) const;
    // The text a search compares (GazetteerIndex::folded).
    static QString folded(const QString &text) { return GazetteerIndex::folded(text); }

    // Great-circle distance on the mean Earth sphere (6371008.8 m).
    static double greatCircleMetres(double lat1, double lng1, double lat2, double lng2);

private:
    // The folded names the search compares queries with, besides the keys
    // of the index.
    struct SearchNames
    {
        QStringList countries;
        QStringList regions;
    };

    void clear();
    // Takes the index's bytes (kept alive by the caller or m_owned) when
    // its header and sections hold together.
    bool attach(const char *data, qsizetype size, QString *why);
    std::shared_ptr<const SearchNames> searchNames() const;
    // What search() does, once the names are there.
    QList<int> searchIn(const SearchNames &names, const QString &query, int limit) const;
    // The pages of the search's sections given back to the system.
    void releaseSearchPages() const;
    // Key k of the index: its text (empty when bad, logged once), town and
    // kind; false when it is out of range or bad.
    bool key(quint32 k, QByteArrayView *text, quint32 *town, quint8 *kind) const;

    // The index's bytes from an offset from its start.
    const char *at(qsizetype offset) const { return m_data + offset; }
    // Town i's record when it holds together; a bad one is logged once.
    bool record(int i, GazetteerIndex::Record *r) const;
    // Whether a record read from the grid holds together; logged once if not.
    bool recordOk(const GazetteerIndex::Record &r, qsizetype offset) const;
    // The offset of the nearest town's record, or -1.
    qsizetype nearestRecord(double latitude, double longitude, double maxDistanceMetres) const;
    Place placeOf(const GazetteerIndex::Record &r, double fromLatitude, double fromLongitude) const;
    // Fields of town i < size() from the Towns section.
    quint32 populationOf(int i) const;
    quint16 countryOf(int i) const;
    quint16 regionOf(int i) const;
    // Logs a bad part of the index, once per part.
    enum class BadPart { Town, Cell, Entry, Key };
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
    qsizetype m_townsBegin = 0;
    qsizetype m_keysBegin = 0;
    quint32 m_keys = 0;
    bool m_inPlace = false; // m_data lies in a mapping of the library's file
    QList<QByteArray> m_zones;
    QStringList m_regions;
    QStringList m_countryCodes;
    QStringList m_countryNames;
    mutable QMutex m_searchMutex; // guards m_search
    mutable std::shared_ptr<const SearchNames> m_search;
    mutable QMutex m_reportedMutex;
    mutable QSet<qint64> m_reported;
};
