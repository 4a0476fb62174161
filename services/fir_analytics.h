#pragma once

#include <QString>
#include <QVariantMap>

// Usage events for the analytics service. Callers pass literal names (a
// screen name followed by "_page_visit", a few click events); the event
// name and every parameter key are made safe for the service first.
class FirAnalytics
{
public:
    static constexpr int kMaxNameLength = 40;

    // Hands the event over and returns at once; a failure is only logged.
    static void logEvent(const QString &name, const QVariantMap &parameters = {});

    // The name made safe: trimmed, runs of characters other than ASCII
    // letters, digits and "_" turned into one "_", trailing "_" removed,
    // "e_" put in front unless a letter leads, at most 40 characters.
    static QString _name(const QString &name);
};
