#pragma once

#include "platform/platform_views.h"

#include <QList>
#include <QQuickItem>

// Platform views for tests: records every view made (type and creation
// parameters) and gives each an empty item and the next id from 0.
class FakePlatformViews : public PlatformViews
{
public:
    struct Created
    {
        QString viewType;
        QVariantMap params;
        int id = -1;
    };

    FakePlatformViews() { PlatformViews::setInstance(this); }
    ~FakePlatformViews() override { PlatformViews::setInstance(nullptr); }

    PlatformViewHandle create(const QString &viewType, const QVariantMap &params, QQuickItem *parent) override
    {
        const int id = m_nextId++;
        created.append({viewType, params, id});
        auto *item = new QQuickItem(parent);
        item->setObjectName(QStringLiteral("fakePlatformView"));
        return {id, item};
    }

    QList<Created> created;

private:
    int m_nextId = 0;
};
