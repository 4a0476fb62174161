#include "gazetteer.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <qcoro/qcorosignal.h>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
            qCWarning(lcPlaces).noquote() << "Gazetteer:" << error;
        return g;
    }();
    return *gazetteer;
}

namespace {
// Tells the UI thread that the worker's load has ended; made, read and
// written on the UI thread only.
class LoadNotice : public QObject
{
    Q_OBJECT
public:
    bool started = false;
    bool loaded = false;
signals:
    void done();
};

LoadNotice &loadNotice()
{
    static auto *notice = new LoadNotice; // lives for the process
    return *notice;
}
} // namespace

QCoro::Task<const Gazetteer *> Gazetteer::whenLoaded()
{
    LoadNotice &notice = loadNotice();
    if (!notice.loaded) {
        if (!notice.started) {
            notice.started = true;
            // The function-local static of shared() is made once; a caller
            // on another thread arriving during the load waits for it.
            QThreadPool::globalInstance()->start([notice = &notice] {
                shared();
                QMetaObject::invokeMethod(
                    notice,
                    [notice] {
                        notice->loaded = true;
                        emit notice->done();
                    },
                    Qt::QueuedConnection);
            });
        }
        // The notice is emitted by an event of this thread, so it cannot
        // pass between the check above and this wait.
        co_await qCoro(&notice, &LoadNotice::done);
    }
    co_return &shared();
}

void Gazetteer::clear()
{
    m_lat.clear();
    m_lng.clear();
    m_xyz.clear();
    m_nameOffset.clear();
    m_nameLength.clear();
    m_country.clear();
    m_zone.clear();
    m_population.clear();
    m_zones.clear();
    m_search.reset();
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
    if (const quint32 version = in.u32(); version != 2)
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

    const quint32 zones = in.u32();
    for (quint32 i = 0; in.ok() && i < zones; ++i) {
        const quint8 len = in.u8();
        const char *name = in.take(len);
        if (!name)
            break;
        m_zones << QByteArray(name, len);
    }

    constexpr int kMinTown = 17;
    const quint32 cities = in.u32();
    // Every town takes at least 17 bytes: refuse a count the file cannot hold.
    if (!in.ok() || cities > quint32((data.size() - in.pos()) / kMinTown))
        return fail(QStringLiteral("truncated"));
    m_lat.reserve(cities);
    m_lng.reserve(cities);
    m_xyz.reserve(size_t(cities) * 3);
    m_nameOffset.reserve(cities);
    m_nameLength.reserve(cities);
    m_country.reserve(cities);
    m_zone.reserve(cities);
    m_population.reserve(cities);
    m_names.reserve(data.size() - in.pos() - qsizetype(cities) * kMinTown);
    for (quint32 i = 0; i < cities; ++i) {
        const double lat = in.i32() / 1e5;
        const double lng = in.i32() / 1e5;
        const quint16 country = in.u16();
        const quint16 zone = in.u16();
        const quint32 population = in.u32();
        const quint8 len = in.u8();
        const char *name = in.take(len);
        if (!name)
            return fail(QStringLiteral("truncated"));
        if (country >= m_countryCodes.size() || zone >= m_zones.size() || !(std::abs(lat) <= 90)
            || !(std::abs(lng) <= 180))
            return fail(QStringLiteral("bad town record %1").arg(i));
        m_lat.push_back(lat);
        m_lng.push_back(lng);
        const auto v = unitVector(lat, lng);
        m_xyz.insert(m_xyz.end(), v.begin(), v.end());
        m_nameOffset.push_back(quint32(m_names.size()));
        m_nameLength.push_back(len);
        m_country.push_back(country);
        m_zone.push_back(zone);
        m_population.push_back(population);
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
    p.population = m_population[index];
    p.timeZone = m_zones.at(m_zone[index]);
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

// ---- search by name ------------------------------------------------------

QString Gazetteer::folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool blank = true; // no blank at the start
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        // Letters that carry their stroke in the letter itself.
        QString letter;
        switch (c.unicode()) {
        case 0x00DF: letter = QStringLiteral("ss"); break; // ß
        case 0x00E6: case 0x00C6: letter = QStringLiteral("ae"); break;
        case 0x0153: case 0x0152: letter = QStringLiteral("oe"); break;
        case 0x00F8: case 0x00D8: letter = QStringLiteral("o"); break;
        case 0x0142: case 0x0141: letter = QStringLiteral("l"); break;
        case 0x0111: case 0x0110: case 0x00F0: case 0x00D0: letter = QStringLiteral("d"); break;
        case 0x0127: case 0x0126: letter = QStringLiteral("h"); break;
        case 0x0131: letter = QStringLiteral("i"); break;
        case 0x00FE: case 0x00DE: letter = QStringLiteral("th"); break;
        default: break;
        }
        if (!letter.isEmpty()) {
            out += letter;
            blank = false;
        } else if (c.isLetterOrNumber()) {
            out += c.toCaseFolded();
            blank = false;
        } else if (c == QLatin1Char('\'') || c.unicode() == 0x2019 || c.unicode() == 0x02BC
                   || c == QLatin1Char('`') || c.unicode() == 0x2018) {
            continue; // "Ma'an" and "Maan" alike
        } else if (!blank) {
            out += QLatin1Char(' ');
            blank = true;
        }
    }
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

const Gazetteer::SearchIndex &Gazetteer::searchIndex() const
{
    if (m_search)
        return *m_search;
    auto index = std::make_unique<SearchIndex>();
    const int towns = size();
    index->keys.reserve(size_t(towns) * 2);
    for (int i = 0; i < towns; ++i) {
        const QByteArray key =
            folded(QString::fromUtf8(m_names.constData() + m_nameOffset[i], m_nameLength[i])).toUtf8();
        const quint32 offset = quint32(index->keyText.size());
        const quint16 length = quint16(std::min<qsizetype>(key.size(), 0xffff));
        index->keyText.append(key.constData(), length);
        index->keys.push_back({offset, length, 0, quint32(i)});
        // Every later word starts a key of its own, within the same text.
        for (quint16 k = 1; k < length; ++k)
            if (key.at(k - 1) == ' ')
                index->keys.push_back({offset + k, quint16(length - k), 1, quint32(i)});
    }
    const char *text = index->keyText.constData();
    std::sort(index->keys.begin(), index->keys.end(), [text](const SearchKey &a, const SearchKey &b) {
        const int c = std::memcmp(text + a.offset, text + b.offset, std::min(a.length, b.length));
        return c != 0 ? c < 0 : a.length < b.length;
    });
    for (const QString &name : m_countryNames)
        index->countryKeys << folded(name);
    index->townsByCountry.resize(size_t(m_countryCodes.size()));
    for (int i = 0; i < towns; ++i)
        index->townsByCountry[m_country[size_t(i)]].push_back(quint32(i));
    for (auto &list : index->townsByCountry)
        std::stable_sort(list.begin(), list.end(),
                         [this](quint32 a, quint32 b) { return m_population[a] > m_population[b]; });
    m_search = std::move(index);
    return *m_search;
}

QList<int> Gazetteer::search(const QString &query, int limit) const
{
    const QString q = folded(query);
    if (q.isEmpty() || limit <= 0 || isEmpty())
        return {};
    const SearchIndex &index = searchIndex();
    const char *text = index.keyText.constData();

    // Countries whose folded name or code starts with a text.
    const auto countriesFor = [&](const QString &start) {
        std::vector<bool> mask(size_t(m_countryCodes.size()), false);
        for (int c = 0; c < m_countryCodes.size(); ++c)
            mask[size_t(c)] = index.countryKeys.at(c).startsWith(start)
                || m_countryCodes.at(c).compare(start, Qt::CaseInsensitive) == 0;
        return mask;
    };

    struct Hit
    {
        int tier;
        quint32 town;
    };
    std::vector<Hit> hits;
    // Towns whose folded name (or a later word of it) starts with the name
    // part, in the countries of the mask when there is one.
    const auto addNamed = [&](const QByteArray &name, const std::vector<bool> *countries) {
        const auto lower = std::lower_bound(index.keys.begin(), index.keys.end(), name,
                                            [text](const SearchKey &k, const QByteArray &n) {
                                                const int c = std::memcmp(text + k.offset, n.constData(),
                                                                          std::min<qsizetype>(k.length, n.size()));
                                                return c != 0 ? c < 0 : k.length < n.size();
                                            });
        for (auto it = lower; it != index.keys.end(); ++it) {
            if (it->length < name.size() || std::memcmp(text + it->offset, name.constData(), name.size()) != 0)
                break;
            if (countries && !(*countries)[m_country[it->town]])
                continue;
            const bool whole = it->tier == 0 && it->length == name.size();
            hits.push_back({whole ? 0 : it->tier == 0 ? 1 : 2, it->town});
        }
    };

    const qsizetype comma = query.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QByteArray name = folded(query.left(comma)).toUtf8();
        const QString country = folded(query.mid(comma + 1));
        if (!name.isEmpty()) {
            const std::vector<bool> mask = countriesFor(country);
            addNamed(name, country.isEmpty() ? nullptr : &mask);
        }
    } else {
        addNamed(q.toUtf8(), nullptr);
        // "lahore pakistan": the leading words as the name, the rest as the
        // start of a country.
        for (qsizetype space = q.indexOf(QLatin1Char(' ')); space > 0;
             space = q.indexOf(QLatin1Char(' '), space + 1)) {
            const std::vector<bool> mask = countriesFor(q.mid(space + 1));
            if (std::find(mask.begin(), mask.end(), true) != mask.end())
                addNamed(q.left(space).toUtf8(), &mask);
        }
        // A country's name alone: its largest towns.
        if (q.size() >= 3) {
            for (int c = 0; c < m_countryCodes.size(); ++c) {
                if (!index.countryKeys.at(c).startsWith(q))
                    continue;
                const auto &towns = index.townsByCountry[size_t(c)];
                for (size_t k = 0; k < towns.size() && k < size_t(limit); ++k)
                    hits.push_back({3, towns[k]});
            }
        }
    }

    // Each town once, with its best tier; then tier and people order.
    std::vector<quint8> best(m_lat.size(), quint8(0xff));
    std::vector<Hit> unique;
    unique.reserve(hits.size());
    for (const Hit &hit : hits) {
        quint8 &tier = best[hit.town];
        if (tier == 0xff)
            unique.push_back(hit);
        tier = std::min(tier, quint8(hit.tier));
    }
    for (Hit &hit : unique)
        hit.tier = best[hit.town];
    hits.swap(unique);
    const auto better = [&](const Hit &a, const Hit &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (m_population[a.town] != m_population[b.town])
            return m_population[a.town] > m_population[b.town];
        return a.town < b.town;
    };
    const size_t count = std::min(hits.size(), size_t(limit));
    std::partial_sort(hits.begin(), hits.begin() + qsizetype(count), hits.end(), better);
    QList<int> out;
    out.reserve(qsizetype(count));
    for (size_t k = 0; k < count; ++k)
        out << int(hits[k].town);
    return out;
}

#include "gazetteer.moc"
