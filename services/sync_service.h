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
    // From then on, an account session that begins (a sign-in, a new
    // account, a restored session) starts syncData at once too.
    static void appDidFinishLaunching();
    // Runs one sync of the stores; a call while one runs waits for it and
    // for one more round after it (so what changed meanwhile is synced).
    static QCoro::Task<bool> syncData();
    static bool uploadLocalData() { return true; }
    // Whether the backend can be reached now: always for the embedded store
    // (a file on this machine, reachable offline); the network guard's
    // answer for a hosted backend.
    static QCoro::Task<bool> storeReachable();
    static void checkAndEnsureAuthentication();
    static QCoro::Task<void> loginAnonymously();
    static QCoro::Task<void> restoreSessionFromFirestore(QString userId);

    // What to tell the user at launch when the saved sign-in was damaged
    // and the same user could not be signed in again (the data stays in
    // the store); "" otherwise.
    static QString sessionSetAsideNotice();

    // The anonymous form of the user document of uid.
    static QVariantMap anonymousUserDoc(const QString &uid);

    // Raised by the account screens after a successful sign-in.
    static CounterNotifier &userLoggedIn();
};
