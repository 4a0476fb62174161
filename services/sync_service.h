#pragma once

#include "core/counter_notifier.h"

#include <QString>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

// Everything the app keeps in the cloud for a user: makes sure a backend
// user exists (an anonymous one when nobody signed in), restores a signed-in
// account's session from its user document and starts the sync of the
// tasbih and favourite-verse stores.
class SyncService
{
public:
    // Creates the synced stores when the backend is ready, and starts
    // syncData in the background when a user is signed in; returns at once.
    static void appDidFinishLaunching();
    static QCoro::Task<bool> syncData();
    static bool uploadLocalData() { return true; }
    static void checkAndEnsureAuthentication();
    static QCoro::Task<void> loginAnonymously();
    static QCoro::Task<void> restoreSessionFromFirestore(QString userId);

    // The anonymous form of the user document of uid.
    static QVariantMap anonymousUserDoc(const QString &uid);

    // Raised by the account screens after a successful sign-in.
    static CounterNotifier &userLoggedIn();
};
