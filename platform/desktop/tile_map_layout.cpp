/*
 * Lays out Web Mercator map tiles and pins in a view. worldPixel projects a place to pixels of a
 * square world whose side doubles with each zoom level; toScreen and tiles both shift that world
 * by the projected centre, half the view and the pan, so a change to the shift in one must be made
 * in the other or pins drift off the map.
 */
#include "tile_map_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

double worldSize(int zoom)
{
    return double(TileMapLayout::kTileSize) * std::ldexp(1.0, zoom);
}
} // namespace

QString TileMapLayout::Tile::key() const
{
    return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
}

int TileMapLayout::zoomFor(double latitude, double widthPx, double regionMeters)
{
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    // Written as negations so that NaN also ends here.
    if (!(regionMeters > 0) || !(widthPx > 0))
        return kMinZoom;
    // Rounded down so that the whole region fits the width: a ratio of 10 gives 3.32, thus level
    // 3, which shows 1.25 times the region.
    const double level = std::floor(std::log2(kMetresPerPixelAtZoom0 * std::cos(lat * kRad) * widthPx / regionMeters));
    if (!std::isfinite(level))
        return kMinZoom;
    return int(std::clamp(level, double(kMinZoom), double(kMaxZoom)));
}

QPointF TileMapLayout::worldPixel(double latitude, double longitude, int zoom)
{
    const double size = worldSize(zoom);
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kRad;
    const double x = (longitude + 180.0) / 360.0 * size;
    // Counted down from the north; the equator gives log(1) = 0, half the size. The clamp above
    // keeps the poles, where this grows without bound, out.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

TileMapLayout::Tile TileMapLayout::tileAt(double latitude, double longitude, int zoom)
{
    const QPointF p = worldPixel(latitude, longitude, zoom);
    const int count = 1 << zoom;
    Tile tile;
    tile.z = zoom;
    // Longitude 180 falls on column count, one past the last.
    tile.x = std::clamp(int(std::floor(p.x() / kTileSize)), 0, count - 1);
    tile.y = std::clamp(int(std::floor(p.y() / kTileSize)), 0, count - 1);
    return tile;
}

double TileMapLayout::metresPerPixel(double latitude, int zoom)
{
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    return kMetresPerPixelAtZoom0 * std::cos(lat * kRad) / std::ldexp(1.0, zoom);
}

QPointF TileMapLayout::toScreen(double latitude, double longitude) const
{
    const QPointF centre = worldPixel(centerLat, centerLng, zoom);
    QPointF p = worldPixel(latitude, longitude, zoom);
    // The copy of the world nearest to the centre.
    const double size = worldSize(zoom);
    const double dx = p.x() - centre.x();
    // With the centre at 179 and the place at -179, dx is -358/360 of the world and rounds to -1:
    // the place moves one world right, 2 degrees east of the centre.
    p.rx() -= size * std::round(dx / size);
    return {p.x() - centre.x() + width / 2 + pan.x(), p.y() - centre.y() + height / 2 + pan.y()};
}

QList<TileMapLayout::Tile> TileMapLayout::tiles() const
{
    QList<Tile> list;
    if (width <= 0 || height <= 0)
        return list;
    const QPointF centre = worldPixel(centerLat, centerLng, zoom);
    const double left = centre.x() - width / 2 - pan.x();
    const double top = centre.y() - height / 2 - pan.y();
    const int count = 1 << zoom;
    const int x0 = int(std::floor(left / kTileSize));
    const int x1 = int(std::floor((left + width - 1) / kTileSize));
    const int y0 = std::max(0, int(std::floor(top / kTileSize)));
    const int y1 = std::min(count - 1, int(std::floor((top + height - 1) / kTileSize)));
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            Tile tile;
            tile.z = zoom;
            // Columns wrap, -1 of 4 becoming 3, while screenX keeps the unwrapped column so that
            // repeated worlds lie side by side.
            tile.x = ((tx % count) + count) % count;
            tile.y = ty;
            tile.screenX = tx * double(kTileSize) - left;
            tile.screenY = ty * double(kTileSize) - top;
            list.append(tile);
        }
    }
    return list;
}

QList<TileMapLayout::Pin> TileMapLayout::pins(const QList<QPointF> &latLngs) const
{
    QList<Pin> list;
    list.reserve(latLngs.size());
    for (qsizetype i = 0; i < latLngs.size(); ++i) {
        const QPointF p = toScreen(latLngs[i].x(), latLngs[i].y());
        // Pins outside the view stay in the list; x carries the latitude.
        list.append({p.x(), p.y(), int(i)});
    }
    return list;
}
