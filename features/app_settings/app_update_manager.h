#pragma once

#include <QQuickItem>
#include <QString>
#include <qcoro/qcorotask.h>

// Once per launch: asks the store whether it offers a newer version than
// the installed one, and then shows the update page, forced when remote
// configuration demands it for the installed version, else at most once a
// day.
class AppUpdateManager
{
public:
    static constexpr int kLookupTimeoutMs = 20000;

    // checkUpdate when Show_Update_Popup is true.
    static QCoro::Task<void> checkUpdateIfNeeded(QQuickItem *context);
    static QCoro::Task<void> checkUpdate(QQuickItem *context);
    static void checkForceAppUpdate(QQuickItem *context);
    // -1, 0 or 1: digit runs compared as numbers, other runs as texts.
    static int compareVersions(const QString &a, const QString &b);
    // The store's version is newer than the installed one; error set
    // ("invalidResponse", an HTTP failure...) when the answer gives none.
    static QCoro::Task<bool> isUpdateAvailable(QString *error);
};
