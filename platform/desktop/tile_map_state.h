#pragma once

#include "tile_map_layout.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// Rows of named values for a QML Repeater: the tiles or the pins of the map.
class MapItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by TileMapState")
public:
    MapItemsModel(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<QVariantList> rows);
    // Changes one value of one row in place.
    void setValue(int row, int column, const QVariant &value);
    const QList<QVariantList> &rows() const { return m_rows; }

private:
    QList<QByteArray> m_roles;
    QList<QVariantList> m_rows;
};

// The desktop's answer to the map view "sumavel/apple_map": the creation
// parameters in ("centerLat", "centerLng", "regionMeters", "mapType",
// "calloutButton", "markers"), and out what the view draws: the tiles of
// the current map type from the tile server (its address template is an
// address setting per type; fetched once, kept in memory and under tmp/),
// the pins, the selected pin's callout and a scale bar. Without a template,
// or when no tile can be fetched, the view draws a plain grid and says
// "Map tiles unavailable"; pins and callouts still work.
class TileMapState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY layoutChanged)
    Q_PROPERTY(int mapType READ mapType WRITE setMapType NOTIFY mapTypeChanged)
    Q_PROPERTY(bool calloutButton READ calloutButton NOTIFY paramsChanged)
    Q_PROPERTY(int zoom READ zoom NOTIFY layoutChanged)
    Q_PROPERTY(MapItemsModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(MapItemsModel *pins READ pins CONSTANT)
    Q_PROPERTY(bool tilesAvailable READ tilesAvailable NOTIFY tilesAvailableChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText WRITE setUnavailableText NOTIFY unavailableTextChanged)
    Q_PROPERTY(double scaleWidth READ scaleWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY layoutChanged)
    Q_PROPERTY(int selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QString calloutTitle READ calloutTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString calloutSubtitle READ calloutSubtitle NOTIFY selectionChanged)
    Q_PROPERTY(bool hasCalloutSubtitle READ hasCalloutSubtitle NOTIFY selectionChanged)
    Q_PROPERTY(double calloutX READ calloutX NOTIFY selectionChanged)
    Q_PROPERTY(double calloutY READ calloutY NOTIFY selectionChanged)

public:
    // Columns of the tile rows and of the pin rows.
    enum TileColumn { TileX, TileY, TileSource, TileKey };
    enum PinColumn { PinX, PinY, PinTag, PinIndex };

    explicit TileMapState(QObject *parent = nullptr);

    // Takes the creation parameters; unreadable values fall back to the
    // Kaaba, a 2000 m span, the standard map and no markers.
    void setParams(const QVariantMap &params);
    QVariantMap params() const { return m_params; }

    double viewWidth() const { return m_layout.width; }
    void setViewWidth(double width);
    double viewHeight() const { return m_layout.height; }
    void setViewHeight(double height);
    int mapType() const { return m_mapType; }
    void setMapType(int type);
    bool calloutButton() const { return m_calloutButton; }
    int zoom() const { return m_layout.zoom; }
    MapItemsModel *tiles() { return &m_tiles; }
    MapItemsModel *pins() { return &m_pins; }
    bool tilesAvailable() const;
    QString unavailableText() const { return m_unavailableText; }
    void setUnavailableText(const QString &text);
    double scaleWidth() const { return m_scaleWidth; }
    QString scaleText() const { return m_scaleText; }
    int selected() const { return m_selected; }
    QString calloutTitle() const;
    QString calloutSubtitle() const;
    bool hasCalloutSubtitle() const;
    double calloutX() const;
    double calloutY() const;
    const TileMapLayout &layout() const { return m_layout; }

    // The tile under the centre, "z/x/y".
    QString centreTile() const;
    // The address template of a map type; empty when none is set.
    static QString tileTemplate(int mapType);
    static QUrl tileUrl(const QString &urlTemplate, const TileMapLayout::Tile &tile);

    Q_INVOKABLE void panBy(double dx, double dy);
    // A tap on the pin at a row of pins; -1 closes the callout.
    Q_INVOKABLE void selectPin(int row);
    // The callout's button: sends the selected marker's tag.
    Q_INVOKABLE void tapCallout();

signals:
    void layoutChanged();
    void mapTypeChanged();
    void paramsChanged();
    void tilesAvailableChanged();
    void unavailableTextChanged();
    void selectionChanged();
    void calloutTapped(int tag);

private:
    void relayout();
    void updateScale();
    QCoro::Task<void> fetchTile(QString cacheKey, QUrl url);
    void tileArrived(const QString &cacheKey, bool ok);
    QString cachePath(const QString &cacheKey) const;

    QVariantMap m_params;
    QVariantList m_markers;
    QList<QPointF> m_positions;
    bool m_calloutButton = false;
    double m_regionMeters = 2000;
    int m_mapType = 0;
    TileMapLayout m_layout;
    MapItemsModel m_tiles;
    MapItemsModel m_pins;
    QString m_unavailableText = QStringLiteral("Map tiles unavailable");
    double m_scaleWidth = 0;
    QString m_scaleText;
    int m_selected = -1;
    int m_loaded = 0;
    int m_failed = 0;
    QSet<QString> m_inFlight;
};
