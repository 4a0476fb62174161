#include "test_support.h"

#include "core/prefs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

TestDataDir::TestDataDir()
{
    AppDirectories::setInstance(this);
    Prefs::instance().init(supportDir() + QStringLiteral("/preferences.json"));
}

TestDataDir::~TestDataDir()
{
    Prefs::instance().flush();
    // A folder made before this one went away keeps the newer one in place.
    if (&AppDirectories::instance() == this)
        AppDirectories::setInstance(nullptr);
}

void TestDataDir::reopenPrefs()
{
    Prefs::instance().flush();
    Prefs::instance().init(supportDir() + QStringLiteral("/preferences.json"));
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("SUMAVEL_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(SUMAVEL_SOURCE_DIR_FALLBACK) : dir;
}
