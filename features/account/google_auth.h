#pragma once

#include <qcoro/qcorotask.h>

// The Google sign-in client, set up once per process.
class GoogleAuth
{
public:
    // Sets the client up when it is not yet; an error text, or "".
    static QCoro::Task<QString> ensureInitialized();
    // Signs the Google client out; every error is ignored.
    static QCoro::Task<void> signOut();
    static bool initialized();
    static void resetForTests();
};
