/*
 * Turns a map description, a view size and a pan into rows that a QML view can draw. Changes of
 * parameters, size, map type and pan all end in relayout, which picks the zoom, rebuilds the tile
 * and pin rows, updates the scale bar and starts a fetch for tiles not yet at hand. Each fetch is
 * a coroutine that looks on disk, then asks the server, records a good tile in a table shared by
 * all maps of the process and reports through tileArrived. The selection is a row number in the
 * pin model, from which the callout getters find the marker.
 */
#include "tile_map_state.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"

#include "../address_settings.h"
#include "../disk_cache.h"
#include "../http_client.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace {
// Tiles known to be complete on disk, by cache key: file addresses.
QHash<QString, QUrl> &readyTiles()
{
    static QHash<QString, QUrl> tiles;
    return tiles;
}

double realOr(const QVariant &value, double fallback)
{
    // NaN and infinity count as unreadable: std::clamp in setParams would let a NaN through
    // unchanged.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

// The largest of 1, 2 and 5 times a power of ten that fits.
double niceLength(double metres)
{
    if (!(metres > 0))
        return 0;
    const double power = std::pow(10.0, std::floor(std::log10(metres)));
    // Tried from the largest down: 444 m has the power 100, 500 is too long, so 200 is the answer.
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= metres)
            return step * power;
    return power;
}
} // namespace

MapItemsModel::MapItemsModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int MapItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MapItemsModel::data(const QModelIndex &index, int role) const
{
    // Inverse of roleNames: the first column is Qt::UserRole + 1. Built-in roles such as
    // Qt::DisplayRole give a negative column and so an empty value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows[index.row()].value(column);
}

QHash<int, QByteArray> MapItemsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), m_roles[i]);
    return names;
}

void MapItemsModel::setRows(QList<QVariantList> rows)
{
    if (rows.size() == m_rows.size()) {
        // Same number of rows: change them in place, so delegates stay.
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void MapItemsModel::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_roles.size())
        return;
    m_rows[row][column] = value;
    emit dataChanged(index(row), index(row), {Qt::UserRole + 1 + column});
}

// The role names stand in the order of TileColumn and PinColumn; change a name list and its enum
// together.
TileMapState::TileMapState(QObject *parent)
    : QObject(parent), m_tiles({"tileX", "tileY", "source", "key"}), m_pins({"pinX", "pinY", "tag", "markerIndex"})
{
    m_layout.centerLat = 21.42667;
    m_layout.centerLng = 39.82611;
}

void TileMapState::setParams(const QVariantMap &params)
{
    m_params = params;
    m_layout.centerLat = std::clamp(realOr(params.value(QStringLiteral("centerLat")), 21.42667), -90.0, 90.0);
    m_layout.centerLng = std::clamp(realOr(params.value(QStringLiteral("centerLng")), 39.82611), -180.0, 180.0);
    m_regionMeters = realOr(params.value(QStringLiteral("regionMeters")), 2000);
    if (!(m_regionMeters > 0))
        m_regionMeters = 2000;
    m_calloutButton = params.value(QStringLiteral("calloutButton")).toBool();
    m_markers = params.value(QStringLiteral("markers")).toList();
    m_positions.clear();
    // An unreadable coordinate becomes 0 and the marker stays, so that m_positions and m_markers
    // keep the same indices; the pins carry such an index.
    for (const QVariant &marker : m_markers) {
        const QVariantMap map = marker.toMap();
        m_positions.append({realOr(map.value(QStringLiteral("lat")), 0), realOr(map.value(QStringLiteral("lng")), 0)});
    }
    m_layout.pan = {};
    m_selected = -1;
    const int type = params.value(QStringLiteral("mapType")).toInt();
    if (type != m_mapType) {
        m_mapType = type;
        emit mapTypeChanged();
    }
    emit paramsChanged();
    emit selectionChanged();
    relayout();
}

void TileMapState::setViewWidth(double width)
{
    if (qFuzzyCompare(m_layout.width, width))
        return;
    m_layout.width = width;
    relayout();
}

void TileMapState::setViewHeight(double height)
{
    if (qFuzzyCompare(m_layout.height, height))
        return;
    m_layout.height = height;
    relayout();
}

void TileMapState::setMapType(int type)
{
    if (type == m_mapType)
        return;
    m_mapType = type;
    // Without the reset, tiles loaded for the old type would hide that none of the new type can be
    // fetched.
    m_loaded = 0;
    m_failed = 0;
    emit mapTypeChanged();
    emit tilesAvailableChanged();
    relayout();
}

bool TileMapState::tilesAvailable() const
{
    // With no answers yet the tiles count as available; one failure and no success turns that off,
    // and a single success turns it back on, however many failed.
    return !tileTemplate(m_mapType).isEmpty() && !(m_failed > 0 && m_loaded == 0);
}

void TileMapState::setUnavailableText(const QString &text)
{
    if (text == m_unavailableText)
        return;
    m_unavailableText = text;
    emit unavailableTextChanged();
}

QString TileMapState::tileTemplate(int mapType)
{
    switch (mapType) {
    case 1:
        return AddressSettings::value(AddressSettings::kTilesSatellite);
    case 2:
        return AddressSettings::value(AddressSettings::kTilesHybrid);
    default:
        return AddressSettings::value(AddressSettings::kTilesStandard);
    }
}

QUrl TileMapState::tileUrl(const QString &urlTemplate, const TileMapLayout::Tile &tile)
{
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(tile.z));
    text.replace(QLatin1String("{x}"), QString::number(tile.x));
    text.replace(QLatin1String("{y}"), QString::number(tile.y));
    return QUrl(text, QUrl::StrictMode);
}

QString TileMapState::centreTile() const
{
    return TileMapLayout::tileAt(m_layout.centerLat, m_layout.centerLng, m_layout.zoom).key();
}

void TileMapState::relayout()
{
    // For example, latitude 21.42667, 800 pixels and 2000 m give log2(58290), about 15.8, so zoom
    // 15.
    m_layout.zoom = TileMapLayout::zoomFor(m_layout.centerLat, m_layout.width, m_regionMeters);
    // The template's hash goes into the key because z/x/y alone would be the same for every server
    // and map type.
    const QString urlTemplate = tileTemplate(m_mapType);
    // Tiles of one server and type share a cache folder.
    const QString prefix = urlTemplate.isEmpty()
        ? QString()
        : QString::fromLatin1(QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(12))
            + QLatin1Char('/');

    QList<QVariantList> tileRows;
    for (const TileMapLayout::Tile &tile : m_layout.tiles()) {
        QUrl source;
        const QString key = prefix + tile.key();
        if (!urlTemplate.isEmpty()) {
            // A tile already being fetched is left alone. One that failed is in neither
            // collection, so the next relayout tries it again.
            if (const auto it = readyTiles().constFind(key); it != readyTiles().cend())
                source = *it;
            else if (!m_inFlight.contains(key))
                fetchTile(key, tileUrl(urlTemplate, tile));
        }
        tileRows.append({tile.screenX, tile.screenY, source, key});
    }
    m_tiles.setRows(std::move(tileRows));

    QList<QVariantList> pinRows;
    for (const TileMapLayout::Pin &pin : m_layout.pins(m_positions)) {
        const QVariantMap marker = m_markers.value(pin.marker).toMap();
        // The marker's index travels with the row, since the callout getters start from a row and
        // need the marker.
        pinRows.append({pin.screenX, pin.screenY, marker.value(QStringLiteral("tag")).toInt(), pin.marker});
    }
    m_pins.setRows(std::move(pinRows));
    // The scale bar's properties notify through layoutChanged, so they are computed before it is
    // emitted.
    updateScale();
    emit layoutChanged();
    // calloutX and calloutY notify through selectionChanged, and the selected pin may have moved.
    if (m_selected >= 0)
        emit selectionChanged();
}

void TileMapState::updateScale()
{
    const double perPixel = TileMapLayout::metresPerPixel(m_layout.centerLat, m_layout.zoom);
    const double metres = niceLength(perPixel * 100); // at most 100 pixels long
    // At 4.45 m per pixel, 100 pixels span 445 m, so the bar stands for 200 m and is about 45
    // pixels wide.
    m_scaleWidth = perPixel > 0 ? metres / perPixel : 0;
    m_scaleText = metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000) : QStringLiteral("%1 m").arg(metres);
}

QString TileMapState::cachePath(const QString &cacheKey) const
{
    return DiskCache::folder(DiskCache::Kind::Tiles) + QLatin1Char('/') + cacheKey + QStringLiteral(".png");
}

QCoro::Task<void> TileMapState::fetchTile(QString cacheKey, QUrl url)
{
    // The map may be destroyed during the download; after the wait, members are reached only
    // through this pointer. A finished tile is stored and recorded either way.
    QPointer<TileMapState> self(this);
    // Marked before the first wait, so a relayout in the meantime does not ask twice.
    m_inFlight.insert(cacheKey);
    const QString path = cachePath(cacheKey);
    bool ok = QFileInfo(path).isFile() && !QImage(path).isNull(); // from an earlier run
    if (!ok) {
        HttpRequest request;
        request.url = url;
        request.timeoutMs = 15000;
        const HttpResponse response = co_await HttpClient::instance().send(request);
        // Decoding the body keeps an error page sent with a success status out of the cache.
        const QImage image = response.ok() ? QImage::fromData(response.body) : QImage();
        if (!image.isNull()) {
            ok = AtomicFile::write(path, response.body); // complete files only
            if (ok)
                DiskCache::noteWritten(DiskCache::Kind::Tiles);
        }
        if (!ok)
            qCWarning(lcPlatform).noquote() << "TileMapState: tile" << cacheKey.section(QLatin1Char('/'), 1)
                                 << "unavailable (status" << response.status << ")";
    }
    if (ok)
        readyTiles().insert(cacheKey, QUrl::fromLocalFile(path));
    if (self)
        self->tileArrived(cacheKey, ok);
}

void TileMapState::tileArrived(const QString &cacheKey, bool ok)
{
    m_inFlight.remove(cacheKey);
    const bool before = tilesAvailable();
    ok ? ++m_loaded : ++m_failed;
    const auto &rows = m_tiles.rows();
    // The same key can stand in several rows when a small world repeats across a wide view, so the
    // search goes on after a match. A failed tile changes no row.
    for (qsizetype i = 0; ok && i < rows.size(); ++i)
        if (rows[i].value(TileKey).toString() == cacheKey)
            m_tiles.setValue(int(i), TileSource, readyTiles().value(cacheKey));
    if (before != tilesAvailable())
        emit tilesAvailableChanged();
}

void TileMapState::panBy(double dx, double dy)
{
    m_layout.pan += QPointF(dx, dy);
    relayout();
}

void TileMapState::selectPin(int row)
{
    const int selected = row >= 0 && row < m_pins.rowCount() ? row : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectionChanged();
}

void TileMapState::tapCallout()
{
    if (m_selected < 0 || !m_calloutButton)
        return;
    emit calloutTapped(m_pins.rows().value(m_selected).value(PinTag).toInt());
}

QString TileMapState::calloutTitle() const
{
    // With nothing selected, value() falls back to defaults and yields marker 0; the check below
    // keeps that marker's title from showing.
    const int marker = m_pins.rows().value(m_selected).value(PinIndex).toInt();
    return m_selected < 0 ? QString() : m_markers.value(marker).toMap().value(QStringLiteral("title")).toString();
}

QString TileMapState::calloutSubtitle() const
{
    const int marker = m_pins.rows().value(m_selected).value(PinIndex).toInt();
    return m_selected < 0 ? QString() : m_markers.value(marker).toMap().value(QStringLiteral("subtitle")).toString();
}

bool TileMapState::hasCalloutSubtitle() const
{
    if (m_selected < 0)
        return false;
    const int marker = m_pins.rows().value(m_selected).value(PinIndex).toInt();
    const QVariant subtitle = m_markers.value(marker).toMap().value(QStringLiteral("subtitle"));
    // An empty string still counts as a subtitle; a missing one or a null does not.
    return subtitle.isValid() && !subtitle.isNull();
}

double TileMapState::calloutX() const
{
    return m_pins.rows().value(m_selected).value(PinX).toDouble();
}

double TileMapState::calloutY() const
{
    return m_pins.rows().value(m_selected).value(PinY).toDouble();
}
