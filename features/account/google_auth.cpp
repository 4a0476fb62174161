/*
 * Initializes the identity provider on first need and remembers success in a process-wide flag;
 * sign-out goes through the same setup and gives up quietly if it fails.
 */
#include "google_auth.h"

#include "build_settings.h"
#include "platform/identity_provider.h"

#include <QString>

namespace {
bool &flag()
{
    static bool initialized = false;
    return initialized;
}
} // namespace

bool GoogleAuth::initialized() { return flag(); }
void GoogleAuth::resetForTests() { flag() = false; }

QCoro::Task<QString> GoogleAuth::ensureInitialized()
{
    if (flag())
        co_return QString();
    const QString error = co_await IdentityProvider::instance().initialize(QString::fromUtf8(BuildSettings::googleClientId));
    // Set only on success, so a failed setup is tried again on the next call.
    if (error.isEmpty())
        flag() = true;
    co_return error;
}

QCoro::Task<void> GoogleAuth::signOut()
{
    const QString error = co_await ensureInitialized();
    if (!error.isEmpty())
        co_return;
    co_await IdentityProvider::instance().signOut(QString::fromLatin1(IdentityProvider::kGoogle));
}
