/*
 * Installs itself as the analytics sink when constructed and resets the sink to null when
 * destroyed, so two recorders must not overlap. Logged events are kept in call order, and each
 * call reports success.
 */
#pragma once

#include "platform/analytics_sink.h"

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
        // QVariantMap sorts by key, so the order of the parameters is not kept.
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
