#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>

// The geometry of the desktop map: 256-pixel XYZ tiles in Web Mercator.
// From a centre, a region span and the view size it decides the zoom, the
// tiles that cover the view (with their place on screen) and where each pin
// stands. Plain arithmetic, no drawing.
struct TileMapLayout
{
    static constexpr int kTileSize = 256;
    static constexpr int kMinZoom = 2;
    static constexpr int kMaxZoom = 19;
    static constexpr double kMetresPerPixelAtZoom0 = 156543.034; // at the equator
    static constexpr double kMaxLatitude = 85.0511287798;

    struct Tile
    {
        int z = 0;
        int x = 0; // wrapped into 0 .. 2^z - 1
        int y = 0;
        double screenX = 0;
        double screenY = 0;
        QString key() const;
    };
    struct Pin
    {
        double screenX = 0;
        double screenY = 0;
        int marker = 0; // index in the marker list
    };

    // floor(log2(156543.034 × cos φ × width / regionMeters)) within 2..19.
    static int zoomFor(double latitude, double widthPx, double regionMeters);
    // World pixel of a position at a zoom (x grows east, y south).
    static QPointF worldPixel(double latitude, double longitude, int zoom);
    // The tile under a position.
    static Tile tileAt(double latitude, double longitude, int zoom);
    // Metres per screen pixel at the latitude.
    static double metresPerPixel(double latitude, int zoom);

    // The view: centre, zoom, size, and a pan in screen pixels.
    double centerLat = 0;
    double centerLng = 0;
    int zoom = kMinZoom;
    double width = 0;
    double height = 0;
    QPointF pan;

    // The tiles covering the view, rows from the top, left to right.
    QList<Tile> tiles() const;
    // Screen position of every marker, in order.
    QList<Pin> pins(const QList<QPointF> &latLngs) const;
    QPointF toScreen(double latitude, double longitude) const;
};
