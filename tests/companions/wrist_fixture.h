#pragma once

#include "device_time.h"
#include "extension_delegate.h"
#include "wrist_store.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

// A watch with a data folder of its own, its store and its delegate, on a
// fixed clock in London.
struct WristFixture
{
    QTemporaryDir dir;
    std::unique_ptr<WristStore> store = std::make_unique<WristStore>(WristStore::pathIn(dir.path()));
    std::unique_ptr<ExtensionDelegate> delegate = std::make_unique<ExtensionDelegate>(store.get());

    // London under MWL, 24-hour times, as the phone sends them.
    static QByteArray london(int timeFormat = 0, const QString &distanceType = QStringLiteral("0"))
    {
        return QStringLiteral("{\"JuristicMethod\":0,\"AdjustMethod\":0,\"CalculationMethod\":3,"
                              "\"TimeFormatMethod\":%1,\"DaylightSavingTime\":0,\"Latitude\":51.5,"
                              "\"Longitude\":-0.12,\"DistanceType\":\"%2\"}")
            .arg(timeFormat)
            .arg(distanceType)
            .toUtf8();
    }

    // Fixes the device clock at a local time in London ("2026-03-05T13:00").
    static void setNow(const QString &localIso)
    {
        const QTimeZone london("Europe/London");
        const QDateTime local = QDateTime::fromString(localIso, Qt::ISODate);
        companion::DeviceTime::fix(QDateTime(local.date(), local.time(), london), london);
    }

    // The store and delegate again, as after a restart of the watch app.
    void relaunch()
    {
        delegate.reset();
        store = std::make_unique<WristStore>(WristStore::pathIn(dir.path()));
        delegate = std::make_unique<ExtensionDelegate>(store.get());
        delegate->applicationDidFinishLaunching(nullptr);
    }
};
