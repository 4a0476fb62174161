#include "test_support.h"

#include "core/prefs.h"
#include "base/typed_store_file.h"

#include <QCoreApplication>
#include <QFileInfo>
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

void fillPrefsToTheLimit()
{
    // The store refuses a value once its size would pass the limit, counting
    // what it saved last exactly and each value since by its entry size:
    // fillers are sized by the same count, so none of them is refused.
    Prefs &prefs = Prefs::instance();
    const auto saved = [&prefs] {
        prefs.flush();
        return QFileInfo(prefs.path()).size();
    };
    const auto text = [](qint64 length) { return QString(length, QLatin1Char('x')); };
    const qint64 chunk = TypedStoreFile::kMaxValueBytes - 200;
    qint64 size = saved();
    for (int i = 0;; ++i) {
        const QString key = QStringLiteral("filler%1").arg(i);
        const qint64 entry = TypedStoreFile::entrySize(key, text(chunk));
        if (size + entry > TypedStoreFile::kMaxFileBytes)
            break;
        prefs.setString(key, text(chunk));
        size += entry;
    }
    // The last filler takes what is left; a save counts the file exactly,
    // which can leave a few more bytes to take.
    const QString last = QStringLiteral("fillerLast");
    qint64 length = 0;
    for (int round = 0; round < 4; ++round) {
        const qint64 now = length > 0 ? TypedStoreFile::entrySize(last, text(length)) : 0;
        qint64 low = length;
        qint64 high = chunk;
        while (low < high) {
            const qint64 middle = (low + high + 1) / 2;
            if (size - now + TypedStoreFile::entrySize(last, text(middle)) <= TypedStoreFile::kMaxFileBytes)
                low = middle;
            else
                high = middle - 1;
        }
        length = low;
        prefs.setString(last, text(length));
        size = saved();
    }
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
