#pragma once

#include "base/ordered_json.h"

#include <QString>

// The analytics service. Names and parameter keys reach it already made
// safe; it only records the event.
class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;
    // Records one event; parameters may be empty (no parameters). False with
    // the error text when the event could not be handed over.
    virtual bool logEvent(const QString &name, const OrderedJsonObject &parameters, QString *error) = 0;

    static AnalyticsSink &instance();
    static void setInstance(AnalyticsSink *sink); // nullptr restores the desktop one
};

// Desktop: appends one JSON object per line to analytics.jsonl in the data
// directory: {"time": ISO-8601 UTC with milliseconds, "name": event name,
// "parameters": object, or null when there are none}.
class DesktopAnalytics : public AnalyticsSink
{
public:
    static constexpr auto kFileName = "analytics.jsonl";

    bool logEvent(const QString &name, const OrderedJsonObject &parameters, QString *error) override;
    QString filePath() const;
};
