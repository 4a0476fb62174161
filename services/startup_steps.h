#pragma once

#include <qcoro/qcorotask.h>

// Services that start-up calls in a fixed order but that are not built yet.
// Each call is here so that the order of start-up stays as it must be, and
// each one logs nothing and does nothing until its service exists.

class LegacyMigration
{
public:
    // Imports an earlier version's settings once (LegacyDefaultsMigrated).
    static QCoro::Task<void> migrateIfNeeded() { co_return; }
    // Schedules the alarms the import brought.
    static QCoro::Task<void> scheduleMigratedAlarms() { co_return; }
};

class ShortcutService
{
public:
    static QCoro::Task<void> init() { co_return; }
};

