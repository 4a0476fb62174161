#pragma once

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

// Keeps the settings of the earlier native version: on the first start the
// host shell exports them ("sumavel/legacy_defaults") and each value is
// copied once under its own key, converted to this store's types. Values
// already stored win; a failed export is tried again at the next start.
class LegacyMigration
{
public:
    // Does nothing once LegacyDefaultsMigrated is true.
    static QCoro::Task<void> migrateIfNeeded();
    // The import brings neither a pending manual position nor alarms, so
    // there is nothing to schedule; start-up still calls it in its place.
    static QCoro::Task<void> scheduleMigratedAlarms();

    // One exported entry converted to the value stored under key; an invalid
    // value with no error for an unknown type name, or an error.
    static QVariant convert(const QString &key, const QString &type, const QVariant &value, QString *error);
};
