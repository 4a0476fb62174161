#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

// The layout the gazetteer is read from in place: the towns of
// assets/geo/cities.bin (see scripts/build_gazetteer.mjs) turned, at build
// time, into fixed-size columns and a ready grid of 1-degree cells, so that
// a lookup touches only the few pages it needs. All numbers little-endian;
// no alignment is assumed.
//
//   "SGZI", u32 version (1), u32 towns, u32 countries, u32 zones
//   kSectionCount pairs of u32 (offset from the start, size in bytes):
//   Countries  per country: 2 bytes ISO code, u8 length, UTF-8 English name
//   Zones      per zone: u8 length, IANA zone identifier
//   Latitude   i32 per town, 1e-5 degrees
//   Longitude  i32 per town, 1e-5 degrees
//   Country    u16 per town, index into Countries
//   Zone       u16 per town, index into Zones
//   Population u32 per town
//   NameStart  u32 per town and one more: town i's name is
//              Names[NameStart[i], NameStart[i + 1])
//   Names      UTF-8, back to back
//   CellStart  u32 per cell (kCells of them, row by row from the south
//              pole, columns from the antimeridian eastwards) and one more:
//              cell c holds the entries [CellStart[c], CellStart[c + 1])
//   CellTowns  per entry, sorted by cell and within a cell by town: u32
//              town, i32 latitude, i32 longitude (the town's own, copied
//              so that a lookup reads one place per candidate)
namespace GazetteerIndex {
inline constexpr char kMagic[] = "SGZI";
inline constexpr quint32 kVersion = 1;
inline constexpr int kRows = 180;
inline constexpr int kCols = 360;
inline constexpr int kCells = kRows * kCols;
inline constexpr int kEntrySize = 12;

enum Section {
    Countries,
    Zones,
    Latitude,
    Longitude,
    Country,
    Zone,
    Population,
    NameStart,
    Names,
    CellStart,
    CellTowns,
    kSectionCount
};
inline constexpr int kHeaderSize = 20 + kSectionCount * 8;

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

// The towns file ("SGAZ" version 2) as an index; on a bad file nothing,
// and the error says why.
QByteArray fromTowns(const QByteArray &towns, QString *error);
} // namespace GazetteerIndex
