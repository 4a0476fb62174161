#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A view drawn by the host shell inside a screen (a map, for example): made
// once from a view type and creation parameters; the host gives it a
// numeric id, by which its per-view channel is named.
struct PlatformViewHandle
{
    int id = -1;               // -1 when the host has no view of that type
    QQuickItem *item = nullptr; // fills the parent it was made in
};

class PlatformViews
{
public:
    virtual ~PlatformViews() = default;
    // Makes a view of the type inside parent.
    virtual PlatformViewHandle create(const QString &viewType, const QVariantMap &params, QQuickItem *parent) = 0;

    static PlatformViews &instance();
    static void setInstance(PlatformViews *views);
};

// Desktop: the host registers a maker for every view type it answers.
class DesktopPlatformViews : public PlatformViews
{
public:
    using Factory = std::function<QQuickItem *(int id, const QVariantMap &params, QQuickItem *parent)>;

    PlatformViewHandle create(const QString &viewType, const QVariantMap &params, QQuickItem *parent) override;
    void registerFactory(const QString &viewType, Factory factory);
    bool hasFactory(const QString &viewType) const { return m_factories.contains(viewType); }

private:
    QHash<QString, Factory> m_factories;
    int m_nextId = 0;
};

// The place of a platform view in a QML screen:
//   PlatformView { viewType: "sumavel/apple_map"; creationParams: ...
//                  onCreated: (id) => ... }
// The view is made once, when the item is first laid out with a size; later
// changes of creationParams do not reach it.
class PlatformViewItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlatformView)
    Q_PROPERTY(QString viewType READ viewType WRITE setViewType NOTIFY viewTypeChanged)
    Q_PROPERTY(QVariantMap creationParams READ creationParams WRITE setCreationParams NOTIFY creationParamsChanged)
    Q_PROPERTY(int viewId READ viewId NOTIFY created)

public:
    explicit PlatformViewItem(QQuickItem *parent = nullptr);

    QString viewType() const { return m_viewType; }
    void setViewType(const QString &type);
    QVariantMap creationParams() const { return m_params; }
    void setCreationParams(const QVariantMap &params);
    int viewId() const { return m_id; }
    QQuickItem *view() const { return m_view; }

signals:
    void viewTypeChanged();
    void creationParamsChanged();
    void created(int id);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void createWhenReady();

    QString m_viewType;
    QVariantMap m_params;
    int m_id = -1;
    bool m_tried = false;
    QPointer<QQuickItem> m_view;
};
