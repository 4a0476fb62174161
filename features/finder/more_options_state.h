#pragma once

#include "core/navigation/app_route.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// One tile of the feature grid: its icons, its title key and the route it
// opens. The position in the full list is the tile's identity.
struct GridTile
{
    QString icon;
    QString boldIcon;
    QString titleKey;
    AppRoute route;
};

// Where the grid's tiles go for a content width: columns, the tile's side,
// the cell's height and the gap between tiles of a row.
struct GridGeometry
{
    int columns = 3;
    double share = 0; // (W − 40 (C − 1)) / C
    double tile = 0;  // share − 1
    double cellHeight = 0;
    double gap = 0;

    static GridGeometry forWidth(double width, bool pad, bool urdu);
};

// The tiles shown, in the full list's order.
class GridTilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MoreOptionsState")
public:
    enum Role { IndexRole = Qt::UserRole + 1, IconRole, TitleRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setTiles(const QList<int> &indices);
    const QList<int> &indices() const { return m_indices; }

private:
    QList<int> m_indices;
};

// The state of the feature grid (the second tab): the tiles left after the
// remote switches, the busy flag that lets one tap open one screen, and the
// profile tile's choice between sign-in, e-mail verification and profile.
class MoreOptionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(GridTilesModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kTileCount = 21;
    static constexpr int kProfile = 4;
    static constexpr int kMosquesFinder = 10;

    explicit MoreOptionsState(QObject *parent = nullptr);

    static const QList<GridTile> &fullTiles();
    // The full list less the switched-off tiles, in order: the partner
    // tile, the book library, the Quran assistant and education.
    static QList<int> visibleIndices();
    // The name of the tile's icon: plain under the default theme, else bold.
    static QString iconOf(int index);

    GridTilesModel *tiles() { return &m_tiles; }
    bool busy() const { return m_busy; }

    // A tap on the tile at this position of the full list.
    Q_INVOKABLE void tap(int index);
    // The bar's info button.
    Q_INVOKABLE void openInfo();
    // GridGeometry for QML: columns, tile, cellHeight, gap.
    Q_INVOKABLE static QVariantMap geometry(double width, bool pad, const QString &language);

signals:
    void screenChanged();
    void busyChanged();
    void redrawn();
    // A tile (or the bar button) opens this route with this argument.
    void opening(int route, const QVariant &args);

private:
    void applyRemoteConfig();
    void redraw();
    void setBusy(bool busy);
    QObject *open(AppRoute route, bool animated, const QVariant &args = {});
    void awaitClose(QObject *opened);
    QCoro::Task<void> openProfile();

    QPointer<QQuickItem> m_screen;
    GridTilesModel m_tiles;
    bool m_busy = false;
};
