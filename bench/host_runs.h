#pragma once

// What the benchmarks that run the host as a program share: their settings
// from the environment, the environment the host runs in, and a returning
// user's data folder.
#include "base/typed_store_file.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantHash>

#include <cstdio>

namespace HostRuns {

// A positive whole number from the environment, or the fallback.
inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Offscreen with the software renderer, with none of the probes set (each
// run adds the one it reads).
inline QProcessEnvironment baseEnv()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    for (const char *probe : {"SUMAVEL_STARTUP_PROBE", "SUMAVEL_IDLE_PROBE", "SUMAVEL_ROUTE_WALK", "SUMAVEL_ROUTE_WALK_START_MS"})
        env.remove(QString::fromLatin1(probe));
    return env;
}

// Makes the folder a returning user's: the intro and the first-launch popups
// done, so that the host starts on the dashboard. Returns the folder.
inline QString seedReturningUser(const QString &data)
{
    QDir().mkpath(data + QStringLiteral("/Library"));
    const QVariantHash prefs{{QStringLiteral("IntroScreenShow"), true},
                             {QStringLiteral("isFirstLaunchVersion"), true},
                             {QStringLiteral("showThemePopup"), true}};
    QString error;
    if (!TypedStoreFile::save(data + QStringLiteral("/Library/preferences.json"), prefs, &error))
        std::printf("bench: cannot seed the preferences: %s\n", qPrintable(error));
    return data;
}

} // namespace HostRuns
