/*
 * Creates views by type name and hosts each inside a QML item. The platform object resolves a type
 * to a registered factory and answers with an id and an item. The hosting item waits until it is
 * complete, has a type and has a size, asks the platform object once, then keeps the view at its
 * own size.
 */
#include "platform_views.h"
#include "base/log_categories.h"
#include "platform_slot.h"

#include <QDebug>

namespace {
using PlatformViewsSlot = PlatformSlot<PlatformViews, DesktopPlatformViews>;
}

PlatformViews &PlatformViews::instance()
{
    return PlatformViewsSlot::get();
}

void PlatformViews::setInstance(PlatformViews *views)
{
    PlatformViewsSlot::set(views);
}

PlatformViewHandle DesktopPlatformViews::create(const QString &viewType, const QVariantMap &params, QQuickItem *parent)
{
    const auto it = m_factories.constFind(viewType);
    if (it == m_factories.cend()) {
        qCWarning(lcPlatform).noquote() << "PlatformViews: no view of type" << viewType;
        return {};
    }
    // The id is taken before the factory runs, because the factory receives it; a factory that
    // returns null still uses one up, so ids may have gaps. The first id is 0, which is why -1 can
    // mark failure.
    const int id = m_nextId++;
    QQuickItem *item = (*it)(id, params, parent);
    if (!item)
        return {};
    return {id, item};
}

void DesktopPlatformViews::registerFactory(const QString &viewType, Factory factory)
{
    m_factories.insert(viewType, std::move(factory));
}

PlatformViewItem::PlatformViewItem(QQuickItem *parent) : QQuickItem(parent)
{
    setClip(true);
}

void PlatformViewItem::setViewType(const QString &type)
{
    if (m_viewType == type)
        return;
    m_viewType = type;
    emit viewTypeChanged();
    createWhenReady();
}

void PlatformViewItem::setCreationParams(const QVariantMap &params)
{
    if (m_params == params)
        return;
    m_params = params;
    emit creationParamsChanged();
}

void PlatformViewItem::componentComplete()
{
    QQuickItem::componentComplete();
    createWhenReady();
}

void PlatformViewItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_view) {
        m_view->setSize(newGeometry.size());
        return;
    }
    createWhenReady();
}

void PlatformViewItem::createWhenReady()
{
    if (m_tried || !isComponentComplete() || m_viewType.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // Set before the call, so a failed creation is not retried on the next resize or type change.
    m_tried = true;
    const PlatformViewHandle handle = PlatformViews::instance().create(m_viewType, m_params, this);
    if (handle.id < 0)
        return;
    m_id = handle.id;
    m_view = handle.item;
    // An answer with an id but no item still counts as created.
    if (m_view) {
        m_view->setParentItem(this);
        m_view->setPosition({0, 0});
        m_view->setSize(size());
    }
    emit created(m_id);
}
