#pragma once

#include "finder_routes.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The state of the map of mosques: every place found (view type 1) or the
// chosen place alone, as pins of the host's map view "sumavel/apple_map";
// the map type of the segmented control, sent to the view as "setMapType";
// and the directions offered when the host reports "calloutTapped".
class MapScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY argsChanged)
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(int viewType READ viewType NOTIFY argsChanged)
    Q_PROPERTY(int mapType READ mapType NOTIFY mapTypeChanged)
    Q_PROPERTY(QVariantMap creationParams READ creationParams NOTIFY creationParamsChanged)
    Q_PROPERTY(QStringList segmentTitles READ segmentTitles CONSTANT)
    Q_PROPERTY(int viewId READ viewId NOTIFY viewIdChanged)

public:
    static constexpr auto kViewType = "sumavel/apple_map";
    static constexpr auto kChannelPrefix = "sumavel/apple_map_";

    explicit MapScreenState(QObject *parent = nullptr);

    QVariant routeArgs() const { return QVariant::fromValue(m_args); }
    void setRouteArgs(const QVariant &args);
    int viewType() const { return m_args.viewType; }
    int mapType() const { return m_mapType; }
    int viewId() const { return m_viewId; }
    QStringList segmentTitles() const;

    // AppleMapCreationParams for the current state.
    QVariantMap creationParams() const;
    // The AppleMapMarker list: every place with its index as tag (view
    // type 1), else the chosen place with tag 1, else none.
    QVariantList markers() const;
    static QVariantMap marker(const QVariantMap &place, int tag);

    // Logs the visit.
    Q_INVOKABLE void start();
    // The host made the view: its channel is "sumavel/apple_map_<id>".
    Q_INVOKABLE void viewCreated(int id);
    // The segmented control chose a map type (anything else counts as 0).
    Q_INVOKABLE void chooseMapType(const QVariant &segment);
    // A map application was chosen in the directions sheet for a tag
    // (0: Apple's, 1: Google's).
    Q_INVOKABLE void openDirections(int tag, int application);

signals:
    void argsChanged();
    void screenChanged();
    void mapTypeChanged();
    void creationParamsChanged();
    void viewIdChanged();
    // The view shows the sheet: title, the two map actions, cancel.
    void directionsRequested(int tag, const QString &title, const QStringList &actions, const QString &cancel);

private:
    void onHostCall(const QString &channel, const QString &method, const QVariant &arguments);
    bool isPad() const;

    MapArgs m_args;
    QPointer<QQuickItem> m_screen;
    int m_mapType = 0;
    int m_viewId = -1;
};
