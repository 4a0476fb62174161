#pragma once

#include "fakes/fake_platform.h"
#include "platform/analytics_sink.h"
#include "services/notification_service.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QVariantMap>

// Keeps every analytics event in memory while it lives.
class RecordingAnalytics : public AnalyticsSink
{
public:
    struct Event
    {
        QString name;
        QVariantMap parameters;
    };

    RecordingAnalytics() { AnalyticsSink::setInstance(this); }
    ~RecordingAnalytics() override { AnalyticsSink::setInstance(nullptr); }

    bool logEvent(const QString &name, const OrderedJsonObject &parameters, QString *) override
    {
        QVariantMap map;
        for (const auto &entry : parameters.entries())
            map.insert(entry.first, entry.second);
        events.append({name, map});
        return true;
    }

    QStringList names() const
    {
        QStringList list;
        for (const Event &e : events)
            list << e.name;
        return list;
    }

    QList<Event> events;
};

// Counts the reads of the pending list: each prayer reschedule job reads it once.
class CountingNotifications : public FakeLocalNotifications
{
public:
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override
    {
        ++reads;
        co_return pending;
    }
    int reads = 0;
};

// Waits until every notification job queued so far has run.
inline void drainNotificationQueue()
{
    QCoro::waitFor(NotificationService::_enqueue([]() -> QCoro::Task<void> { co_return; }));
}
