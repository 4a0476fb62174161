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
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <qcoro/qcorofuture.h>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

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

namespace {
// Set once the shared gazetteer is made.
std::atomic<bool> &sharedMade()
{
    static std::atomic<bool> made{false};
    return made;
}
} // namespace

Gazetteer &Gazetteer::shared()
{
    static Gazetteer *gazetteer = [] {
        auto *g = new Gazetteer; // lives for the process
        QString error;
        if (!g->load(QString::fromLatin1(kAssetPath), &error))
            qCWarning(lcPlaces).noquote() << "Gazetteer:" << error;
        sharedMade().store(true, std::memory_order_release);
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
    m_townsBegin = m_keysBegin = 0;
    m_keys = 0;
    m_inPlace = false;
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
    m_inPlace = m_owned.isEmpty();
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
    const std::array<quint64, kSectionCount> expected = {0, 0, 4 * towns, 4 * quint64(kRows + 1), 0, 0, 0,
                                                         kTownSize * towns, 0};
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
    if (sections[Keys].size() % kKeySize != 0) {
        *why = QStringLiteral("section %1 has the wrong size").arg(int(Keys));
        return false;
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
    m_townsBegin = sections[Towns].data() - data;
    m_keysBegin = sections[Keys].data() - data;
    m_keys = quint32(sections[Keys].size() / kKeySize);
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
                                             : "search key";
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

// The Towns section holds 8 bytes per town (checked when loading).
quint32 Gazetteer::populationOf(int i) const
{
    return GazetteerIndex::u32At(at(m_townsBegin + GazetteerIndex::kTownSize * qsizetype(i)));
}

quint16 Gazetteer::countryOf(int i) const
{
    return GazetteerIndex::u16At(at(m_townsBegin + GazetteerIndex::kTownSize * qsizetype(i) + 4));
}

quint16 Gazetteer::regionOf(int i) const
{
    return GazetteerIndex::u16At(at(m_townsBegin + GazetteerIndex::kTownSize * qsizetype(i) + 6));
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
    p.detail = QString::fromUtf8(r.detail, r.detailLength);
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
    QThreadPool::globalInstance()->start([] { shared().searchNames(); });
}

void Gazetteer::releaseSearch()
{
    // Only a gazetteer already made holds anything.
    if (!sharedMade().load(std::memory_order_acquire))
        return;
    const Gazetteer &g = shared();
    {
        const QMutexLocker lock(&g.m_searchMutex);
        g.m_search.reset();
    }
    g.releaseSearchPages();
}

void Gazetteer::releaseSearchPages() const
{
#ifdef Q_OS_LINUX
    using namespace GazetteerIndex;
    if (!m_inPlace || !m_data || m_keysBegin <= m_gridBegin)
        return;
    // The grid (whose records the search reads too) and the search's
    // sections lie together at the end of the index: all their pages go,
    // the few a later lookup of the nearest town reads come back with it.
    // Pages of a read-only private mapping of a file that were never
    // written are the file's: dropping them loses nothing, a later read
    // faults them in again. Only such a mapping is advised (never memory of
    // our own, whose pages would come back as zeros).
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(m_data + m_gridBegin) + page - 1) & ~(page - 1);
    const quintptr end = quintptr(m_data + m_keysBegin + qsizetype(m_keys) * kKeySize) & ~(page - 1);
    if (end <= begin)
        return;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // "start-end perms offset dev inode path" (read whole: a file of /proc
    // has no size)
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6)
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool ok1 = false, ok2 = false;
        const quintptr from = range.value(0).toULongLong(&ok1, 16);
        const quintptr to = range.value(1).toULongLong(&ok2, 16);
        if (!ok1 || !ok2 || begin < from || end > to)
            continue;
        const QByteArray &perms = fields.at(1);
        const bool fileBacked = fields.at(4) != "0" && fields.at(5).startsWith('/');
        if (fileBacked && perms.size() >= 4 && perms[1] == '-' && perms[3] == 'p')
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
        return;
    }
#endif
}

std::shared_ptr<const Gazetteer::SearchNames> Gazetteer::searchNames() const
{
    const QMutexLocker lock(&m_searchMutex);
    if (!m_search) {
        auto names = std::make_shared<SearchNames>();
        for (const QString &name : m_countryNames)
            names->countries << folded(name);
        for (const QString &name : m_regions)
            names->regions << folded(name);
        m_search = std::move(names);
    }
    return m_search;
}

bool Gazetteer::key(quint32 k, QByteArrayView *text, quint32 *town, quint8 *kind) const
{
    using namespace GazetteerIndex;
    const char *p = at(m_keysBegin + qsizetype(k) * kKeySize);
    const quint32 offset = u32At(p);
    const quint8 length = quint8(p[8]);
    *town = u32At(p + 4);
    *kind = quint8(p[9]);
    if (offset >= m_namesBegin && offset <= m_namesEnd && m_namesEnd - offset >= length
        && *town < quint32(m_towns)) {
        *text = QByteArrayView(at(offset), length);
        return true;
    }
    reportBad(BadPart::Key, k);
    *text = QByteArrayView();
    return false;
}

QList<int> Gazetteer::search(const QString &query, int limit) const
{
    if (limit <= 0 || isEmpty() || folded(query).isEmpty())
        return {};
    const std::shared_ptr<const SearchNames> names = searchNames();
    return searchIn(*names, query, limit);
}

QList<int> Gazetteer::searchIn(const SearchNames &names, const QString &query, int limit) const
{
    using namespace GazetteerIndex;
    const QString q = folded(query);
    const qsizetype countries = m_countryCodes.size();

    // Countries whose folded name or code starts with a text.
    const auto countriesFor = [&](const QString &start) {
        std::vector<bool> mask(size_t(countries), false);
        for (qsizetype c = 0; c < countries; ++c)
            mask[size_t(c)] = names.countries.at(c).startsWith(start)
                || m_countryCodes.at(c).compare(start, Qt::CaseInsensitive) == 0;
        return mask;
    };
    // The parts after a comma, folded ("morehead", "rowan county",
    // "kentucky", "united states"); a name may hold commas of its own, and
    // so may a country's ("Bonaire, Sint Eustatius and Saba").
    QStringList parts;
    if (query.contains(QLatin1Char(','))) {
        for (const QString &part : query.split(QLatin1Char(',')))
            if (QString text = folded(part); !text.isEmpty())
                parts << std::move(text);
        parts = parts.mid(0, kMostParts);
    }
    const qsizetype partCount = parts.size();
    // For each run of parts [a, b], joined by blanks: the regions and
    // countries it starts (a country's code too).
    struct Run
    {
        QString text;
        std::vector<bool> regions;
        std::vector<bool> countries;
    };
    std::vector<Run> runs(size_t(partCount * partCount));
    const auto runOf = [&](qsizetype a, qsizetype b) -> Run & { return runs[size_t(a * partCount + b)]; };
    for (qsizetype a = 1; a < partCount; ++a)
        for (qsizetype b = a; b < partCount; ++b) {
            Run &run = runOf(a, b);
            run.text = parts.mid(a, b - a + 1).join(QLatin1Char(' '));
            run.countries = countriesFor(run.text);
            run.regions.assign(size_t(m_regions.size()), false);
            for (qsizetype r = 0; r < m_regions.size(); ++r)
                run.regions[size_t(r)] = names.regions.at(r).startsWith(run.text);
        }
    // Whether the parts from first on are, in order, the starts of the
    // town's detail, region and country (each once, any left out), as its
    // row shows them.
    const auto passes = [&](quint32 town, qsizetype first) {
        const quint16 country = countryOf(int(town));
        const quint16 region = regionOf(int(town));
        QString detail;
        // field 0 the detail, 1 the region, 2 the country
        const auto fits = [&](qsizetype a, qsizetype b, int field) {
            const Run &run = runOf(a, b);
            if (field == 0)
                return !detail.isEmpty() && detail.startsWith(run.text);
            if (field == 1)
                return region < run.regions.size() && run.regions[region];
            return country < run.countries.size() && run.countries[country];
        };
        const auto match = [&](auto &&self, qsizetype a, int field) -> bool {
            if (a == partCount)
                return true;
            for (int f = field; f < 3; ++f)
                for (qsizetype b = a; b < partCount; ++b)
                    if (fits(a, b, f) && self(self, b + 1, f + 1))
                        return true;
            return false;
        };
        if (match(match, first, 1))
            return true;
        // The detail is read from the town's record only when needed.
        Record r;
        if (!record(int(town), &r) || r.detailLength == 0)
            return false;
        detail = folded(QString::fromUtf8(r.detail, r.detailLength));
        return match(match, first, 0);
    };

    // The best rows so far, at most limit of them, each town once with the
    // best tier it was found at: a hit worse than the worst of a full list
    // is passed over (by its tier alone where that decides, before its
    // people are read), so no list of every hit is made.
    struct Hit
    {
        quint8 tier;
        quint32 town;
        quint32 people;
    };
    const auto better = [](const Hit &a, const Hit &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.people != b.people)
            return a.people > b.people;
        return a.town < b.town;
    };
    std::vector<Hit> rows;
    rows.reserve(size_t(limit) + 1);
    std::vector<quint32> left; // towns whose record is bad
    size_t worst = 0; // the worst row's place, once the list is full
    const auto findWorst = [&] {
        worst = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            if (better(rows[worst], rows[i]))
                worst = i;
    };
    const auto offer = [&](quint8 tier, quint32 town) {
        const bool full = rows.size() >= size_t(limit);
        // Every row's tier is at most the worst's: nothing to improve.
        if (full && tier > rows[worst].tier)
            return;
        for (Hit &row : rows)
            if (row.town == town) {
                if (tier < row.tier) {
                    row.tier = tier;
                    if (full)
                        findWorst();
                }
                return;
            }
        if (std::find(left.begin(), left.end(), town) != left.end())
            return;
        const Hit hit{tier, town, populationOf(int(town))};
        if (!full) {
            rows.push_back(hit);
            if (rows.size() == size_t(limit))
                findWorst();
        } else if (better(hit, rows[worst])) {
            rows[worst] = hit;
            findWorst();
        }
    };

    // Towns whose folded name (or a later word of it) starts with the name
    // part, in the countries of the mask when there is one, passing the
    // parts after a comma.
    const auto addNamed = [&](const QByteArray &name, const std::vector<bool> *mask, qsizetype filtersFrom) {
        const QByteArrayView wanted(name);
        // How key k's text compares with the start of the name: below,
        // starting with it (0), or above. Its first bytes are in its entry;
        // the rest is read from Names only when they do not decide.
        const auto order = [&](quint32 k) {
            const char *e = at(m_keysBegin + qsizetype(k) * kKeySize);
            const qsizetype length = quint8(e[8]);
            const qsizetype shown = std::min<qsizetype>(length, kKeyInline);
            const qsizetype n = std::min(shown, wanted.size());
            if (const int c = std::memcmp(e + kKeyHead, wanted.data(), size_t(n)); c != 0)
                return c;
            if (n == wanted.size())
                return 0;
            if (n == length)
                return -1; // a shorter key that starts the name
            QByteArrayView text;
            quint32 town;
            quint8 kind;
            if (!key(k, &text, &town, &kind))
                return -1; // passed over, logged
            const int c = std::memcmp(text.data(), wanted.data(), size_t(std::min(text.size(), wanted.size())));
            return c != 0 ? c : text.size() < wanted.size() ? -1 : 0;
        };
        // The keys that start with the name: [first, end).
        const auto bound = [&](bool past) {
            quint32 lo = 0, hi = m_keys;
            while (lo < hi) {
                const quint32 mid = lo + (hi - lo) / 2;
                const int c = order(mid);
                if (c < 0 || (past && c == 0))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        };
        const quint32 first = bound(false);
        const quint32 end = std::max(first, bound(true));
        for (quint32 k = first; k < end; ++k) {
            const char *e = at(m_keysBegin + qsizetype(k) * kKeySize);
            const quint32 town = u32At(e + 4);
            const qsizetype length = quint8(e[8]);
            const quint8 kind = quint8(e[9]);
            if (town >= quint32(m_towns)) {
                reportBad(BadPart::Key, k);
                continue;
            }
            if (mask) {
                const quint16 country = countryOf(int(town));
                if (country >= countries || !(*mask)[country])
                    continue;
            }
            if (filtersFrom < partCount && !passes(town, filtersFrom))
                continue;
            const bool alternate = kind & kAlternate;
            const bool word = kind & kLaterWord;
            const bool whole = !word && length == wanted.size();
            const quint8 tier = whole ? (alternate ? 2 : 1) : alternate ? 5 : word ? 4 : 3;
            offer(tier, town);
        }
    };
    // A country's largest towns, at most limit of them, at a tier.
    const auto addCountries = [&](const std::vector<quint8> &tierOf) {
        std::vector<std::vector<quint32>> towns{size_t(countries)};
        for (int i = 0; i < m_towns; ++i)
            if (const quint16 c = countryOf(i); c < countries && tierOf[c] != 0xff)
                towns[c].push_back(quint32(i));
        for (qsizetype c = 0; c < countries; ++c) {
            auto &list = towns[size_t(c)];
            const auto more = [this](quint32 a, quint32 b) {
                const quint32 pa = populationOf(int(a)), pb = populationOf(int(b));
                return pa != pb ? pa > pb : a < b;
            };
            const size_t n = std::min(list.size(), size_t(limit));
            std::partial_sort(list.begin(), list.begin() + qsizetype(n), list.end(), more);
            for (size_t k = 0; k < n; ++k)
                offer(tierOf[size_t(c)], list[k]);
        }
    };

    // Every hit offered, then the rows in order; a town whose record turns
    // out bad is left out and the hits offered again (only a damaged file
    // does that).
    const auto collect = [&] {
        if (partCount > 0) {
            // Each way of reading the parts: the first ones the name, the
            // rest its detail, region and country.
            for (qsizetype n = 1; n <= partCount; ++n)
                addNamed(parts.mid(0, n).join(QLatin1Char(' ')).toUtf8(), nullptr, n);
        } else if (!query.contains(QLatin1Char(','))) {
            addNamed(q.toUtf8(), nullptr, partCount);
            // "lahore pakistan": the leading words as the name, the rest as the
            // start of a country.
            for (qsizetype space = q.indexOf(QLatin1Char(' ')); space > 0;
                 space = q.indexOf(QLatin1Char(' '), space + 1)) {
                const std::vector<bool> mask = countriesFor(q.mid(space + 1));
                if (std::find(mask.begin(), mask.end(), true) != mask.end())
                    addNamed(q.left(space).toUtf8(), &mask, partCount);
            }
            // A country's name: its largest towns, first when it is the whole
            // name, last when the query only starts it.
            if (q.size() >= 3) {
                std::vector<quint8> tierOf(size_t(countries), 0xff);
                bool any = false;
                for (qsizetype c = 0; c < countries; ++c) {
                    const QString &name = names.countries.at(c);
                    if (name.startsWith(q)) {
                        tierOf[size_t(c)] = name.size() == q.size() ? 0 : 6;
                        any = true;
                    }
                }
                if (any)
                    addCountries(tierOf);
            }
        }
    };
    for (;;) {
        rows.clear();
        collect();
        std::sort(rows.begin(), rows.end(), better);
        const auto bad = std::find_if(rows.begin(), rows.end(), [&](const Hit &h) {
            Record r;
            return !record(int(h.town), &r);
        });
        if (bad == rows.end())
            break;
        for (auto it = bad; it != rows.end(); ++it)
            if (Record r; !record(int(it->town), &r))
                left.push_back(it->town);
    }
    QList<int> out;
    out.reserve(qsizetype(rows.size()));
    for (const Hit &h : rows)
        out << int(h.town);
    return out;
}

#include "gazetteer.moc"
