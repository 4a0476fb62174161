/*
 * Prepares the process a fuzz target runs in and turns its raw input into Qt types. initialize()
 * must come before filePath(), which uses s_home without a null test. It points the home variables
 * at that temporary folder before the application object exists, then opens the preferences inside
 * it.
 */
#include "fuzz_support.h"

#include "core/prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QTemporaryDir *s_home = nullptr;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "fatal: %s\n", qPrintable(message));
        abort();
    }
}
} // namespace

namespace FuzzSupport {

void initialize(int *argc, char ***argv)
{
    s_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/sumavel-fuzz-XXXXXX"));
    // libFuzzer ends the process with exit(): the folder goes then.
    std::atexit([] { s_home->remove(); });
    const QByteArray home = s_home->path().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    if (!getenv("SUMAVEL_FUZZ_LOGS"))
        qInstallMessageHandler(quiet);
    // QCoreApplication keeps a reference to argc, so the caller's int must outlive it.
    new QCoreApplication(*argc, *argv);
    Prefs::instance().init(filePath(QStringLiteral("preferences.json")));
}

// Bytes that are not valid UTF-8 become replacement characters, so unlike bytes() this can lose
// input.
QString text(const unsigned char *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QByteArray bytes(const unsigned char *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString filePath(const QString &name) { return s_home->path() + QLatin1Char('/') + name; }

} // namespace FuzzSupport
