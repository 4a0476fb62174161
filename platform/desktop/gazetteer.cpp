#include "gazetteer.h"

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kMeanRadius = 6371008.8;

// Bounds-checked reading of the little-endian file.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype pos() const { return m_pos; }

    const char *take(qsizetype n)
    {
        if (!m_ok || n > m_data.size() - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
    quint8 u8()
    {
        const char *p = take(1);
        return p ? quint8(*p) : 0;
    }
    quint16 u16()
    {
        const char *p = take(2);
        return p ? qFromLittleEndian<quint16>(p) : 0;
    }
    quint32 u32()
    {
        const char *p = take(4);
        return p ? qFromLittleEndian<quint32>(p) : 0;
    }
    qint32 i32()
    {
        const char *p = take(4);
        return p ? qFromLittleEndian<qint32>(p) : 0;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

std::array<double, 3> unitVector(double latitude, double longitude)
{
    const double lat = latitude * kDegToRad;
    const double lng = longitude * kDegToRad;
    return {std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)};
}

int rowOf(double latitude) { return std::clamp(int(std::floor(latitude + 90)), 0, 179); }

int colOf(double longitude)
{
    const int col = int(std::floor(longitude + 180)) % 360;
    return col < 0 ? col + 360 : col;
}
} // namespace

Gazetteer &Gazetteer::shared()
{
    static Gazetteer *gazetteer = [] {
        auto *g = new Gazetteer; // lives for the process
        QString error;
        if (!g->load(QString::fromLatin1(kAssetPath), &error))
            qWarning().noquote() << "Gazetteer:" << error;
        return g;
    }();
    return *gazetteer;
}

void Gazetteer::preload()
{
    // The function-local static above is made once; a caller arriving during
    // the load waits for it.
    QThreadPool::globalInstance()->start([] { shared(); });
}

void Gazetteer::clear()
{
    m_lat.clear();
    m_lng.clear();
    m_xyz.clear();
    m_nameOffset.clear();
    m_nameLength.clear();
    m_country.clear();
    m_names.clear();
    m_countryCodes.clear();
    m_countryNames.clear();
    m_cellStart.clear();
    m_cellItems.clear();
}

bool Gazetteer::load(const QString &path, QString *error)
{
    clear();
    auto fail = [&](const QString &why) {
        clear();
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray data = file.readAll();
    Reader in(data);

    const char *magic = in.take(4);
    if (!magic || QByteArray(magic, 4) != "SGAZ")
        return fail(QStringLiteral("not a gazetteer file"));
    if (const quint32 version = in.u32(); version != 1)
        return fail(QStringLiteral("unknown version %1").arg(version));

    const quint32 countries = in.u32();
    for (quint32 i = 0; in.ok() && i < countries; ++i) {
        const char *code = in.take(2);
        const quint8 len = in.u8();
        const char *name = in.take(len);
        if (!name)
            break;
        m_countryCodes << QString::fromLatin1(code, 2);
        m_countryNames << QString::fromUtf8(name, len);
    }

    const quint32 cities = in.u32();
    // Every town takes at least 11 bytes: refuse a count the file cannot hold.
    if (!in.ok() || cities > quint32((data.size() - in.pos()) / 11))
        return fail(QStringLiteral("truncated"));
    m_lat.reserve(cities);
    m_lng.reserve(cities);
    m_xyz.reserve(size_t(cities) * 3);
    m_nameOffset.reserve(cities);
    m_nameLength.reserve(cities);
    m_country.reserve(cities);
    m_names.reserve(data.size() - in.pos() - qsizetype(cities) * 11);
    for (quint32 i = 0; i < cities; ++i) {
        const double lat = in.i32() / 1e5;
        const double lng = in.i32() / 1e5;
        const quint16 country = in.u16();
        const quint8 len = in.u8();
        const char *name = in.take(len);
        if (!name)
            return fail(QStringLiteral("truncated"));
        if (country >= m_countryCodes.size() || !(std::abs(lat) <= 90) || !(std::abs(lng) <= 180))
            return fail(QStringLiteral("bad town record %1").arg(i));
        m_lat.push_back(lat);
        m_lng.push_back(lng);
        const auto v = unitVector(lat, lng);
        m_xyz.insert(m_xyz.end(), v.begin(), v.end());
        m_nameOffset.push_back(quint32(m_names.size()));
        m_nameLength.push_back(len);
        m_country.push_back(country);
        m_names.append(name, len);
    }
    if (!in.atEnd())
        return fail(QStringLiteral("unexpected data after the last town"));
    buildGrid();
    return true;
}

void Gazetteer::buildGrid()
{
    std::vector<quint32> cellOf(m_lat.size());
    m_cellStart.assign(kRows * kCols + 1, 0);
    for (size_t i = 0; i < m_lat.size(); ++i) {
        cellOf[i] = quint32(rowOf(m_lat[i]) * kCols + colOf(m_lng[i]));
        ++m_cellStart[cellOf[i] + 1];
    }
    for (int c = 0; c < kRows * kCols; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellItems.assign(m_lat.size(), 0);
    std::vector<quint32> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < m_lat.size(); ++i)
        m_cellItems[fill[cellOf[i]]++] = quint32(i);
}

double Gazetteer::haversineTerm(int index, const double point[3]) const
{
    const double *town = &m_xyz[size_t(index) * 3];
    const double dx = town[0] - point[0];
    const double dy = town[1] - point[1];
    const double dz = town[2] - point[2];
    return (dx * dx + dy * dy + dz * dz) / 4;
}

double Gazetteer::greatCircleMetres(double lat1, double lng1, double lat2, double lng2)
{
    const double sinDLat = std::sin((lat2 - lat1) * kDegToRad / 2);
    const double sinDLng = std::sin((lng2 - lng1) * kDegToRad / 2);
    const double h = sinDLat * sinDLat
        + std::cos(lat1 * kDegToRad) * std::cos(lat2 * kDegToRad) * sinDLng * sinDLng;
    return 2 * kMeanRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

int Gazetteer::nearestIndex(double latitude, double longitude, double maxDistanceMetres) const
{
    if (isEmpty() || !(std::abs(latitude) <= 90) || !(std::abs(longitude) <= 180) || !(maxDistanceMetres >= 0))
        return -1;
    const double cosLat = std::cos(latitude * kDegToRad);
    const auto point = unitVector(latitude, longitude);
    const double maxAngle = std::min(kPi, maxDistanceMetres / kMeanRadius);

    // Search a spherical cap of growing angular radius: its bounding box of
    // cells holds every town within the radius, so the best town found in
    // the box is the nearest overall once it lies within the radius.
    for (double radius = 0.25 * kDegToRad;; radius *= 2) {
        const bool everything = radius >= kPi;
        const double radiusDeg = radius / kDegToRad + 1e-9;
        int rowLo = 0, rowHi = kRows - 1, colLo = 0, colHi = kCols - 1;
        if (!everything) {
            const double latLo = latitude - radiusDeg;
            const double latHi = latitude + radiusDeg;
            rowLo = rowOf(latLo);
            rowHi = rowOf(latHi);
            // A cap that reaches a pole spans every longitude.
            const double ratio = std::sin(radius) / cosLat;
            if (latLo > -90 && latHi < 90 && ratio < 1) {
                const double halfWidth = std::asin(ratio) / kDegToRad + 1e-9;
                colLo = int(std::floor(longitude - halfWidth + 180));
                colHi = int(std::floor(longitude + halfWidth + 180));
                if (colHi - colLo >= kCols - 1) {
                    colLo = 0;
                    colHi = kCols - 1;
                }
            }
        }

        int best = -1;
        double bestTerm = 2;
        for (int row = rowLo; row <= rowHi; ++row) {
            for (int c = colLo; c <= colHi; ++c) {
                const int cell = row * kCols + ((c % kCols) + kCols) % kCols;
                for (quint32 k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                    const int i = int(m_cellItems[k]);
                    const double term = haversineTerm(i, point.data());
                    if (term < bestTerm || (term == bestTerm && i < best)) {
                        bestTerm = term;
                        best = i;
                    }
                }
            }
        }
        const double bestAngle = best < 0 ? kPi * 2 : 2 * std::asin(std::sqrt(std::min(1.0, bestTerm)));
        if (bestAngle <= radius || everything)
            return bestAngle <= maxAngle ? best : -1;
        if (radius >= maxAngle) // nothing within the limit
            return -1;
    }
}

Gazetteer::Place Gazetteer::place(int index, double fromLatitude, double fromLongitude) const
{
    Place p;
    if (index < 0 || index >= size())
        return p;
    p.name = QString::fromUtf8(m_names.constData() + m_nameOffset[index], m_nameLength[index]);
    p.countryCode = m_countryCodes.at(m_country[index]);
    p.country = m_countryNames.at(m_country[index]);
    p.latitude = m_lat[index];
    p.longitude = m_lng[index];
    p.distanceMetres = greatCircleMetres(fromLatitude, fromLongitude, p.latitude, p.longitude);
    return p;
}

std::optional<Gazetteer::Place> Gazetteer::nearest(double latitude, double longitude,
                                                   double maxDistanceMetres) const
{
    const int index = nearestIndex(latitude, longitude, maxDistanceMetres);
    if (index < 0)
        return std::nullopt;
    return place(index, latitude, longitude);
}

QString Gazetteer::countryName(const QString &code) const
{
    const qsizetype i = m_countryCodes.indexOf(code);
    return i < 0 ? QString() : m_countryNames.at(i);
}
