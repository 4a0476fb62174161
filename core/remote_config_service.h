#pragma once

#include "counter_notifier.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class RemoteConfigSource;

// Starts the cloud backend and copies the remotely configured values into
// the preference store, where every part of the app reads them under the
// same names. No value has an in-app default: a key that is not configured
// remotely is stored as the empty text.
class RemoteConfigService
{
public:
    // Opens the cloud backend once per process; true when it is ready. A
    // failure is logged and start-up goes on without the backend.
    static QCoro::Task<bool> initFirebase();
    static bool isBackendReady();

    // Fetches and activates the remote values and copies them into the
    // preference store; then raises refreshRamadanDate. Without the backend
    // or on a failed fetch only a missing HomeScreenType is set (to "1").
    static QCoro::Task<void> fetchConfiguration();

    // Raised by one after every successful fetch.
    static CounterNotifier &refreshRamadanDate();

    // The keys copied as texts, in the order they are written.
    static const QStringList &textKeys();
    static constexpr auto kTokenLimitKey = "token_limit_gemini";
    static constexpr auto kHomeScreenTypeKey = "HomeScreenType";
    static constexpr int kFetchTimeoutSeconds = 60;
    static constexpr int kMinimumFetchIntervalSeconds = 100;

    static void applyFetchedValues(const RemoteConfigSource &source);
    // The leading signed integer of a text ("  42abc" gives 42), else 0.
    static int _integerValue(const QString &text);
    static void _onFetchFailed();
};
