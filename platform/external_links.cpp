/*
 * Hands links to xdg-open and writes shared content to a folder. openUrl lets canOpenUrl filter
 * the scheme, starts the launcher as a child process and awaits its state changes up to a
 * deadline, then turns the outcome into true or false. A launcher past the deadline moves into a
 * process-wide set and is deleted when it finishes. Sharing is synchronous: it makes a folder
 * named after the time, writes the text and copies the files.
 */
#include "external_links.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"
#include "app_directories.h"
#include "clock.h"
#include "platform_slot.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

using LinksSlot = PlatformSlot<ExternalLinks, DesktopExternalLinks>;
using ShareSlot = PlatformSlot<ShareSheet, DesktopShareSheet>;

ExternalLinks &ExternalLinks::instance() { return LinksSlot::get(); }
void ExternalLinks::setInstance(ExternalLinks *links) { LinksSlot::set(links); }
ShareSheet &ShareSheet::instance() { return ShareSlot::get(); }
void ShareSheet::setInstance(ShareSheet *sheet) { ShareSlot::set(sheet); }

bool DesktopExternalLinks::canOpenUrl(const QUrl &url)
{
    // A desktop has a browser and a mail program, not the networks' own
    // applications (fb:, instagram:...): their buttons fall back to the web.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

namespace {
// Tells that the launcher's state changed. QProcess's own signal carries a
// private tag argument that an awaiting coroutine would copy from a null
// reference, so the wait is on this notice instead.
class StateNotice : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

// Launchers that outlived their wait: kept until they end, never killed (a
// mail program started in the foreground is the user's now).
QSet<QProcess *> &runningLaunchers()
{
    static QSet<QProcess *> launchers;
    return launchers;
}
} // namespace

QCoro::Task<bool> DesktopExternalLinks::openUrl(QUrl url)
{
    if (!canOpenUrl(url))
        co_return false;
    // Without the query: a mail link's query is the user's message.
    const QString shown = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        qCWarning(lcPlatform).noquote() << "ExternalLinks: no xdg-open on the PATH, not opened:" << shown;
        co_return false;
    }
    qCInfo(lcPlatform).noquote() << "ExternalLinks: open" << shown;
    // No parent: the process may have to outlive this coroutine. Each path below either deletes it
    // or leaves that to its finished signal.
    auto *process = new QProcess;
    process->setProgram(launcher);
    // The encoded form is plain ASCII, so Latin-1 loses nothing, and it reaches the launcher as
    // one argument with no shell in between.
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();

    using namespace std::chrono;
    // A fixed deadline, so that the change from Starting to Running does not restart the wait.
    const auto deadline = steady_clock::now() + m_launchWait;
    StateNotice notice;
    // The notice is the context object, so the connection ends with the coroutine while the
    // process may go on.
    QObject::connect(process, &QProcess::stateChanged, &notice, [&notice] { emit notice.changed(); });
    while (process->state() != QProcess::NotRunning) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            break;
        co_await qCoro(&notice, &StateNotice::changed, left);
    }
    if (process->state() != QProcess::NotRunning) {
        qCInfo(lcPlatform).noquote() << "ExternalLinks: xdg-open still runs the application for" << shown;
        runningLaunchers().insert(process);
        // No wait lies between the state check and this connection, so the end of the process
        // cannot slip by unnoticed.
        QObject::connect(process, &QProcess::finished, process, [process] {
            runningLaunchers().remove(process);
            process->deleteLater();
        });
        co_return true;
    }
    // Deletion waits for the event loop, so the results can still be read below.
    process->deleteLater();
    // Checked in this order because an exit code means something only after a normal exit, and an
    // exit status only after a start.
    if (process->error() == QProcess::FailedToStart) {
        qCWarning(lcPlatform).noquote() << "ExternalLinks: xdg-open did not start:" << process->errorString();
        co_return false;
    }
    if (process->exitStatus() != QProcess::NormalExit) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("ExternalLinks: not opened, xdg-open crashed: %1").arg(shown);
        co_return false;
    }
    if (process->exitCode() != 0) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("ExternalLinks: no application took %1 (xdg-open exit %2)").arg(shown).arg(process->exitCode());
        co_return false;
    }
    co_return true;
}

bool DesktopShareSheet::share(const QString &text, const QStringList &filePaths, const QString &subject,
                              const std::optional<QRectF> &)
{
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString dir = AppDirectories::instance().root() + QStringLiteral("/outbox/share-") + stamp;
    if (!QDir().mkpath(dir))
        return false;
    QString error;
    // Subject "A" and text "B" give "A", an empty line, then "B".
    if (!AtomicFile::write(dir + QStringLiteral("/share.txt"),
                           (subject.isEmpty() ? QString() : subject + QStringLiteral("\n\n")).toUtf8() + text.toUtf8(),
                           &error)) {
        qCWarning(lcPlatform).noquote() << "ShareSheet:" << error;
        return false;
    }
    for (const QString &path : filePaths) {
        // QFile::copy does not overwrite, so the file names must differ from each other and from
        // share.txt. The first failure ends the share, and what was already written stays.
        if (!QFile::copy(path, dir + QLatin1Char('/') + QFileInfo(path).fileName())) {
            qCWarning(lcPlatform).noquote() << "ShareSheet: could not copy" << path;
            return false;
        }
    }
    qCInfo(lcPlatform).noquote() << "ShareSheet: shared to" << dir;
    return true;
}

#include "external_links.moc"
