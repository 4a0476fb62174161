#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

// The layout the gazetteer is read from in place: the towns of
// assets/geo/cities.bin (see scripts/build_gazetteer.mjs) turned, at build
// time, into a ready grid of 1-degree cells whose rows hold the towns'
// whole records, so that naming a place reads one stretch of the file
// around its latitude (the kernel may map a whole large folio of a
// library's file on a fault: what is read together must lie together),
// and into what the search reads: the towns' names folded once here, the
// sorted keys into them and a small table of each town's people, country
// and region. All numbers little-endian; no alignment is assumed. In the
// file the sections follow the header in the order RowStart, Countries,
// Zones, Regions, RecordOf, Grid, Names, Towns, Keys: what loading and
// naming a place read lies together, and what only the search reads comes
// last, in one stretch that can be given back once the search is closed.
//
//   "SGZI", u32 version (4), u32 towns, u32 countries, u32 zones,
//   u32 regions
//   kSectionCount pairs of u32 (offset from the start, size in bytes):
//   Countries  per country: 2 bytes ISO code, u8 length, UTF-8 English name
//   Zones      per zone: u8 length, IANA zone identifier
//   RecordOf   u32 per town: offset of its record (from the start)
//   RowStart   u32 per row of cells (kRows, from the south pole) and one
//              more: offsets (from the start) of the row blocks, within Grid
//   Grid       the row blocks, each: u32 per cell of the row (kCols, from
//              the antimeridian eastwards) and one more, offsets from the
//              block's start: cell c's records lie in [start[c],
//              start[c + 1]); then the records, by cell and within a cell
//              by town. A record: u32 town, i32 latitude and i32 longitude
//              in 1e-5 degrees, u16 country index, u16 zone index, u16
//              region index (kNoRegion: none), u32 population, u8 length,
//              UTF-8 name, u8 length, UTF-8 detail (what tells the town
//              from others of its name, region and country: its district,
//              or its distance from a larger town; mostly empty)
//   Regions    per first-level region: u8 length, UTF-8 English name
//   Names      per town, in town order: u8 count, then per name: u8 length,
//              the name folded (folded()) in UTF-8; the town's own name
//              first, then its alternate names, none folded alike twice
//   Towns      per town: u32 population, u16 country index, u16 region index
//   Keys       kKeySize bytes per key: u32 offset (from the start, within
//              Names) of the key's first byte, u32 town, u8 length of the
//              key (to the end of its name), u8 kind (kAlternate: of an
//              alternate name, kLaterWord: a later word of a name), the
//              key's first kKeyInline bytes (zeros past its end: a short
//              query is answered from the keys alone, read in order); one key
//              per name and one per later word of it, sorted by their
//              bytes (a key before the longer keys it starts), then kind,
//              then town
namespace GazetteerIndex {
inline constexpr char kMagic[] = "SGZI";
inline constexpr quint32 kVersion = 4;
inline constexpr int kRows = 180;
inline constexpr int kCols = 360;
inline constexpr int kCells = kRows * kCols;
inline constexpr int kRecordHead = 23; // a record before its name's bytes
inline constexpr quint16 kNoRegion = 0xffff;
inline constexpr int kRowHead = 4 * (kCols + 1);

enum Section { Countries, Zones, RecordOf, RowStart, Grid, Regions, Names, Towns, Keys, kSectionCount };
inline constexpr int kTownSize = 8;
inline constexpr int kKeySize = 16;
inline constexpr int kKeyHead = 10; // where a key's first bytes lie in its entry
inline constexpr int kKeyInline = kKeySize - kKeyHead;
enum KeyKind : quint8 { kAlternate = 1, kLaterWord = 2 };
// Where the pairs of a section's offset and size start.
inline constexpr int kSectionTable = 24;
inline constexpr int kHeaderSize = kSectionTable + kSectionCount * 8;

// One town's record, as stored.
struct Record
{
    quint32 town = 0;
    qint32 latitude = 0;
    qint32 longitude = 0;
    quint16 country = 0;
    quint16 zone = 0;
    quint16 region = kNoRegion;
    quint32 population = 0;
    quint8 nameLength = 0;
    const char *name = nullptr;
    quint8 detailLength = 0;
    const char *detail = nullptr;
    qsizetype size() const { return kRecordHead + nameLength + 1 + detailLength; }
};

// Coordinates are stored in 1e-5 degrees.
inline double degrees(qint32 stored) { return stored / 1e5; }
inline bool validLatitude(qint32 stored) { return stored >= -9000000 && stored <= 9000000; }
inline bool validLongitude(qint32 stored) { return stored >= -18000000 && stored <= 18000000; }

inline int rowOf(double latitude) { return std::clamp(int(std::floor(latitude + 90)), 0, kRows - 1); }
inline int colOf(double longitude)
{
    const int col = int(std::floor(longitude + 180)) % kCols;
    return col < 0 ? col + kCols : col;
}

inline quint16 u16At(const char *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 u32At(const char *p) { return qFromLittleEndian<quint32>(p); }
inline qint32 i32At(const char *p) { return qFromLittleEndian<qint32>(p); }

// The record at p when it ends before the limit.
inline bool readRecord(const char *p, const char *limit, Record *r)
{
    if (limit - p < kRecordHead)
        return false;
    r->town = u32At(p);
    r->latitude = i32At(p + 4);
    r->longitude = i32At(p + 8);
    r->country = u16At(p + 12);
    r->zone = u16At(p + 14);
    r->region = u16At(p + 16);
    r->population = u32At(p + 18);
    r->nameLength = quint8(p[22]);
    r->name = p + kRecordHead;
    r->detailLength = 0;
    r->detail = nullptr;
    if (limit - p < kRecordHead + r->nameLength + 1)
        return false;
    r->detailLength = quint8(p[kRecordHead + r->nameLength]);
    r->detail = r->name + r->nameLength + 1;
    return limit - p >= r->size();
}

// Offsets of a record's fields.
inline constexpr int kPopulationAt = 18;
inline constexpr int kCountryAt = 12;

// The text a search compares: case folded, accents and marks taken off,
// the Arabic script's variant letters as one (ی ى ے as ي, ک as ك, ہ ھ ة ۃ
// as ه, hamza forms as their bearer letter, a lone hamza and the tatweel
// left out), apostrophes and joiners left out, other punctuation a blank,
// blanks collapsed and trimmed.
QString folded(const QString &text);

// The towns file ("SGAZ" version 4) as an index; on a bad file nothing,
// and the error says why.
QByteArray fromTowns(const QByteArray &towns, QString *error);
} // namespace GazetteerIndex
