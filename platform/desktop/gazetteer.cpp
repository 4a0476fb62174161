#include "gazetteer.h"
#include "base/signal_wait.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QResource>
#include <QThreadPool>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kMeanRadius = 6371008.8;

std::array<double, 3> unitVector(double latitude, double longitude)
{
    const double lat = latitude * kDegToRad;
    const double lng = longitude * kDegToRad;
    return {std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)};
}

// sin²(θ/2) of the angle θ between a position and a unit vector: a quarter
// of the squared chord.
double haversineTerm(double latitude, double longitude, const double point[3])
{
    const auto town = unitVector(latitude, longitude);
    const double dx = town[0] - point[0];
    const double dy = town[1] - point[1];
    const double dz = town[2] - point[2];
    return (dx * dx + dy * dy + dz * dz) / 4;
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
        SignalWait<> done(&notice, &LoadNotice::done, std::chrono::milliseconds(-1));
        co_await done;
    }
    co_return &shared();
}

QCoro::Task<std::optional<Gazetteer::Place>> Gazetteer::nearestOffThread(double latitude, double longitude,
                                                                           double maxDistanceMetres)
{
    const Gazetteer *gazetteer = co_await whenLoaded();
    // Only reads of bytes that do not change, and the mutex-guarded log of
    // bad parts: safe beside a search on the UI thread.
    auto promise = std::make_shared<QPromise<std::optional<Place>>>();
    QFuture<std::optional<Place>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([=] {
        promise->addResult(gazetteer->nearest(latitude, longitude, maxDistanceMetres));
        promise->finish();
    });
    co_return co_await future;
}

void Gazetteer::clear()
{
    {
        const QMutexLocker lock(&m_searchMutex);
        m_search.reset();
    }
    m_owned.clear();
    m_towns = 0;
    m_data = nullptr;
    m_recordOf = m_rowStart = m_gridBegin = m_gridEnd = m_namesBegin = m_namesEnd = 0;
    m_zones.clear();
    m_regions.clear();
    m_countryCodes.clear();
    m_countryNames.clear();
    const QMutexLocker lock(&m_reportedMutex);
    m_reported.clear();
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

    // An uncompressed resource is read where it lies, in the library's
    // mapping: only the pages a lookup touches are ever read in.
    const char *data = nullptr;
    qsizetype size = 0;
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (resource.isValid() && resource.data() && resource.compressionAlgorithm() == QResource::NoCompression) {
            data = reinterpret_cast<const char *>(resource.data());
            size = qsizetype(resource.size());
        }
    }
    if (!data) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
        m_owned = file.readAll();
        data = m_owned.constData();
        size = m_owned.size();
    }
    if (size >= 4 && std::memcmp(data, "SGAZ", 4) == 0) {
        QString why;
        QByteArray index = GazetteerIndex::fromTowns(QByteArray::fromRawData(data, size), &why);
        if (index.isEmpty())
            return fail(why);
        m_owned = std::move(index);
        data = m_owned.constData();
        size = m_owned.size();
    }
    if (QString why; !attach(data, size, &why))
        return fail(why);
    return true;
}

bool Gazetteer::attach(const char *data, qsizetype size, QString *why)
{
    using namespace GazetteerIndex;
    if (size < 4 || std::memcmp(data, kMagic, 4) != 0) {
        *why = QStringLiteral("not a gazetteer file");
        return false;
    }
    if (size < 8) {
        *why = QStringLiteral("truncated");
        return false;
    }
    if (const quint32 version = u32At(data + 4); version != kVersion) {
        *why = QStringLiteral("unknown version %1").arg(version);
        return false;
    }
    if (size < kHeaderSize) {
        *why = QStringLiteral("truncated");
        return false;
    }
    const quint64 towns = u32At(data + 8);
    const quint32 countries = u32At(data + 12);
    const quint32 zones = u32At(data + 16);
    const quint32 regions = u32At(data + 20);
    const std::array<quint64, kSectionCount> expected = {0, 0, 4 * towns, 4 * quint64(kRows + 1), 0, 0, 0};
    std::array<QByteArrayView, kSectionCount> sections;
    for (int s = 0; s < kSectionCount; ++s) {
        const quint64 offset = u32At(data + kSectionTable + 8 * s);
        const quint64 bytes = u32At(data + kSectionTable + 4 + 8 * s);
        if (offset + bytes > quint64(size)) {
            *why = QStringLiteral("truncated");
            return false;
        }
        if (expected[size_t(s)] != 0 && bytes != expected[size_t(s)]) {
            *why = QStringLiteral("section %1 has the wrong size").arg(s);
            return false;
        }
        sections[size_t(s)] = QByteArrayView(data + offset, qsizetype(bytes));
    }
    if (towns > quint64(std::numeric_limits<int>::max() / 4)) {
        *why = QStringLiteral("too many towns");
        return false;
    }

    // The three small tables are read once.
    const auto table = [&](Section s, quint32 count, int codeBytes, const char *name) {
        const QByteArrayView bytes = sections[size_t(s)];
        qsizetype pos = 0;
        for (quint32 i = 0; i < count; ++i) {
            if (bytes.size() - pos < codeBytes + 1)
                break;
            const QByteArrayView code = bytes.sliced(pos, codeBytes);
            const quint8 len = quint8(bytes[pos + codeBytes]);
            pos += codeBytes + 1;
            if (bytes.size() - pos < len)
                break;
            const QByteArrayView text = bytes.sliced(pos, len);
            pos += len;
            if (s == Countries) {
                m_countryCodes << QString::fromLatin1(code);
                m_countryNames << QString::fromUtf8(text);
            } else if (s == Regions) {
                m_regions << QString::fromUtf8(text);
            } else {
                m_zones << text.toByteArray();
            }
        }
        const qsizetype read = s == Countries ? m_countryCodes.size() : s == Regions ? m_regions.size() : m_zones.size();
        if (pos != bytes.size() || read != qsizetype(count)) {
            *why = QStringLiteral("bad %1 table").arg(QLatin1String(name));
            return false;
        }
        return true;
    };
    if (!table(Countries, countries, 2, "country") || !table(Zones, zones, 0, "zone")
        || !table(Regions, regions, 0, "region"))
        return false;

    m_data = data;
    m_recordOf = sections[RecordOf].data() - data;
    m_rowStart = sections[RowStart].data() - data;
    m_gridBegin = sections[Grid].data() - data;
    m_gridEnd = m_gridBegin + sections[Grid].size();
    m_namesBegin = sections[Names].data() - data;
    m_namesEnd = m_namesBegin + sections[Names].size();
    m_towns = int(towns);
    return true;
}

void Gazetteer::reportBad(BadPart part, qint64 number) const
{
    {
        const QMutexLocker lock(&m_reportedMutex);
        const qint64 key = number * 4 + int(part);
        if (m_reported.contains(key))
            return;
        m_reported.insert(key);
    }
    const char *what = part == BadPart::Town ? "town record"
        : part == BadPart::Cell              ? "grid cell"
        : part == BadPart::Entry             ? "grid entry"
                                             : "names of town";
    qCWarning(lcPlaces).noquote() << "Gazetteer: bad" << what << number << "skipped";
}

bool Gazetteer::recordOk(const GazetteerIndex::Record &r, qsizetype offset) const
{
    using namespace GazetteerIndex;
    if (r.town >= quint32(m_towns)) {
        reportBad(BadPart::Entry, offset);
        return false;
    }
    if (r.country < m_countryCodes.size() && r.zone < m_zones.size()
        && (r.region == kNoRegion || r.region < m_regions.size()) && validLatitude(r.latitude)
        && validLongitude(r.longitude))
        return true;
    reportBad(BadPart::Town, r.town);
    return false;
}

bool Gazetteer::record(int i, GazetteerIndex::Record *r) const
{
    using namespace GazetteerIndex;
    if (i < 0 || i >= m_towns)
        return false;
    const quint32 offset = u32At(at(m_recordOf + 4 * qsizetype(i)));
    if (offset >= m_gridBegin && offset < m_gridEnd && readRecord(at(offset), at(m_gridEnd), r)
        && r->town == quint32(i))
        return recordOk(*r, offset);
    reportBad(BadPart::Town, i);
    return false;
}

// Read without the checks: the search index keeps only towns whose record
// was found good, and the bytes do not change.
quint32 Gazetteer::populationOf(int i) const
{
    using namespace GazetteerIndex;
    return u32At(at(u32At(at(m_recordOf + 4 * qsizetype(i))) + kPopulationAt));
}

quint16 Gazetteer::countryOf(int i) const
{
    using namespace GazetteerIndex;
    return u16At(at(u32At(at(m_recordOf + 4 * qsizetype(i))) + kCountryAt));
}

bool Gazetteer::sameRow(int a, int b) const
{
    using namespace GazetteerIndex;
    const char *ra = at(u32At(at(m_recordOf + 4 * qsizetype(a))));
    const char *rb = at(u32At(at(m_recordOf + 4 * qsizetype(b))));
    // Country, zone and region, then the name's length and bytes: the
    // zone may differ, the rest may not.
    return std::memcmp(ra + 12, rb + 12, 2) == 0 && std::memcmp(ra + 16, rb + 16, 2) == 0
        && ra[kRecordHead - 1] == rb[kRecordHead - 1]
        && std::memcmp(ra + kRecordHead, rb + kRecordHead, size_t(quint8(ra[kRecordHead - 1]))) == 0;
}

Gazetteer::Place Gazetteer::placeOf(const GazetteerIndex::Record &r, double fromLatitude,
                                    double fromLongitude) const
{
    using namespace GazetteerIndex;
    Place p;
    p.name = QString::fromUtf8(r.name, r.nameLength);
    p.countryCode = m_countryCodes.at(r.country);
    p.country = m_countryNames.at(r.country);
    if (r.region != kNoRegion)
        p.region = m_regions.at(r.region);
    p.latitude = degrees(r.latitude);
    p.longitude = degrees(r.longitude);
    p.population = r.population;
    p.timeZone = m_zones.at(r.zone);
    p.distanceMetres = greatCircleMetres(fromLatitude, fromLongitude, p.latitude, p.longitude);
    return p;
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
    const qsizetype offset = nearestRecord(latitude, longitude, maxDistanceMetres);
    return offset < 0 ? -1 : int(GazetteerIndex::u32At(at(offset)));
}

qsizetype Gazetteer::nearestRecord(double latitude, double longitude, double maxDistanceMetres) const
{
    using namespace GazetteerIndex;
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
        qsizetype bestOffset = -1;
        double bestTerm = 2;
        // The angle to a town is at least the difference of latitudes: a
        // town (or a row of cells) farther in latitude than the best town
        // found is passed over before the trigonometry. The margin is far
        // above rounding, so no town that could win or tie is passed over.
        constexpr double kMargin = 1e-9;
        double bestAngle = 2 * kPi;
        for (int row = rowLo; row <= rowHi; ++row) {
            const double rowGap = std::max({0.0, row - 90 - latitude, latitude - (row - 89)}) * kDegToRad;
            if (rowGap > bestAngle + kMargin)
                continue;
            const quint32 blockBegin = u32At(at(m_rowStart + 4 * qsizetype(row)));
            const quint32 blockEnd = u32At(at(m_rowStart + 4 * qsizetype(row) + 4));
            const bool rowOk = blockBegin >= m_gridBegin && blockBegin <= blockEnd && blockEnd <= m_gridEnd
                && blockEnd - blockBegin >= quint32(kRowHead);
            for (int c = colLo; c <= colHi; ++c) {
                const int col = ((c % kCols) + kCols) % kCols;
                const quint32 first = rowOk ? u32At(at(blockBegin + 4 * qsizetype(col))) : 1;
                const quint32 end = rowOk ? u32At(at(blockBegin + 4 * qsizetype(col) + 4)) : 0;
                if (first < quint32(kRowHead) || first > end || end > blockEnd - blockBegin) {
                    reportBad(BadPart::Cell, row * kCols + col);
                    continue;
                }
                Record r;
                for (qsizetype k = blockBegin + first; k < blockBegin + end; k += r.size()) {
                    if (!readRecord(at(k), at(blockBegin + end), &r)) {
                        reportBad(BadPart::Entry, k); // the rest of the cell cannot be read
                        break;
                    }
                    const double townLat = degrees(r.latitude);
                    if (std::abs(townLat - latitude) * kDegToRad > bestAngle + kMargin)
                        continue;
                    const double term = haversineTerm(townLat, degrees(r.longitude), point.data());
                    const int i = int(std::min(r.town, quint32(std::numeric_limits<int>::max())));
                    if ((term < bestTerm || (term == bestTerm && i < best)) && recordOk(r, k)) {
                        bestTerm = term;
                        best = i;
                        bestOffset = k;
                        bestAngle = 2 * std::asin(std::sqrt(std::min(1.0, bestTerm)));
                    }
                }
            }
        }
        if (bestAngle <= radius || everything)
            return bestAngle <= maxAngle ? bestOffset : -1;
        if (radius >= maxAngle) // nothing within the limit
            return -1;
    }
}

Gazetteer::Place Gazetteer::place(int index, double fromLatitude, double fromLongitude) const
{
    GazetteerIndex::Record r;
    if (index < 0 || index >= size() || !record(index, &r))
        return Place();
    return placeOf(r, fromLatitude, fromLongitude);
}

std::optional<Gazetteer::Place> Gazetteer::nearest(double latitude, double longitude,
                                                   double maxDistanceMetres) const
{
    // Read from the record the grid holds, not through the town's index:
    // naming a place reads one stretch of the file.
    const qsizetype offset = nearestRecord(latitude, longitude, maxDistanceMetres);
    GazetteerIndex::Record r;
    if (offset < 0 || !GazetteerIndex::readRecord(at(offset), at(m_gridEnd), &r))
        return std::nullopt;
    return placeOf(r, latitude, longitude);
}

QString Gazetteer::countryName(const QString &code) const
{
    const qsizetype i = m_countryCodes.indexOf(code);
    return i < 0 ? QString() : m_countryNames.at(i);
}

// ---- search by name ------------------------------------------------------

void Gazetteer::prepareSearch()
{
    QThreadPool::globalInstance()->start([] { shared().searchIndex(); });
}

const Gazetteer::SearchIndex &Gazetteer::searchIndex() const
{
    const QMutexLocker lock(&m_searchMutex);
    if (m_search)
        return *m_search;
    auto index = std::make_unique<SearchIndex>();
    const int towns = size();
    index->keys.reserve(size_t(towns) * 2);
    // Towns whose record does not hold together are left out, and so are
    // the names from the first town whose names do not hold together on
    // (the section is read in order).
    std::vector<bool> usable(size_t(towns), false);
    std::vector<quint16> countryOfTown(size_t(towns), 0);
    qsizetype pos = m_namesBegin;
    bool namesOk = true;
    for (int i = 0; i < towns; ++i) {
        GazetteerIndex::Record r;
        const bool good = record(i, &r);
        if (good) {
            usable[size_t(i)] = true;
            countryOfTown[size_t(i)] = r.country;
        }
        if (!namesOk)
            continue;
        int count = pos < m_namesEnd ? quint8(*at(pos++)) : -1;
        for (int n = 0; n < count; ++n) {
            if (pos >= m_namesEnd || m_namesEnd - pos - 1 < quint8(*at(pos))) {
                count = -1;
                break;
            }
            const quint16 length = quint8(*at(pos));
            const char *key = at(pos + 1);
            pos += 1 + length;
            if (!good || length == 0)
                continue;
            const quint32 offset = quint32(index->keyText.size());
            index->keyText.append(key, length);
            index->keys.push_back({offset, length, 0, quint32(i)});
            // Every later word starts a key of its own, within the same text.
            for (quint16 k = 1; k < length; ++k)
                if (key[k - 1] == ' ')
                    index->keys.push_back({offset + k, quint16(length - k), 1, quint32(i)});
        }
        if (count < 0) {
            namesOk = false;
            reportBad(BadPart::Names, i);
        }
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
        if (usable[size_t(i)])
            index->townsByCountry[countryOfTown[size_t(i)]].push_back(quint32(i));
    for (auto &list : index->townsByCountry)
        std::stable_sort(list.begin(), list.end(),
                         [this](quint32 a, quint32 b) { return populationOf(int(a)) > populationOf(int(b)); });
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
        quint32 people = 0; // read once, for the ordering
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
            if (countries && !(*countries)[countryOf(int(it->town))])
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

    // Each town once, with its best tier (a town found by its name and by
    // an alternate name, or by two words); then tier and people order.
    std::vector<quint8> best(size_t(m_towns), quint8(0xff));
    std::vector<Hit> unique;
    unique.reserve(hits.size());
    for (const Hit &hit : hits) {
        quint8 &tier = best[hit.town];
        if (tier == 0xff)
            unique.push_back(hit);
        tier = std::min(tier, quint8(hit.tier));
    }
    for (Hit &hit : unique) {
        hit.tier = best[hit.town];
        hit.people = populationOf(int(hit.town));
    }
    hits.swap(unique);
    const auto better = [](const Hit &a, const Hit &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.people != b.people)
            return a.people > b.people;
        return a.town < b.town;
    };
    // Best first, each row that reads like one before it left out, until
    // the limit: a heap yields the hits in order without sorting them all.
    const auto worse = [&](const Hit &a, const Hit &b) { return better(b, a); };
    std::make_heap(hits.begin(), hits.end(), worse);
    QList<int> out;
    out.reserve(std::min(qsizetype(hits.size()), qsizetype(limit)));
    for (auto end = hits.end(); end != hits.begin() && out.size() < limit; --end) {
        std::pop_heap(hits.begin(), end, worse);
        const int town = int((end - 1)->town);
        if (std::none_of(out.begin(), out.end(), [&](int shown) { return sameRow(shown, town); }))
            out << town;
    }
    return out;
}

#include "gazetteer.moc"
