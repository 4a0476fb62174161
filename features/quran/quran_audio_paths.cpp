/*
 * Turns a chapter and verse into a bucket address and local file names, and fetches a recitation
 * within a time limit. The fetch runs as two coroutines: download waits for a signal or the limit,
 * while runDownload writes a part file and renames it to the destination once it is complete. They
 * share a DownloadRun, whose flag tells a late download that its caller has gone.
 */
#include "quran_audio_paths.h"

#include "base/signal_wait.h"
#include "platform/cloud/cloud_files.h"

#include "build_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <memory>

QString QuranAudioPaths::_pad3(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

QString QuranAudioPaths::subFolder(int chapter)
{
    return QStringLiteral("S") + QString::number(chapter);
}

QString QuranAudioPaths::fileName(int chapter, int verse)
{
    return QStringLiteral("S") + _pad3(chapter) + QStringLiteral("A") + _pad3(verse) + QStringLiteral(".amr");
}

QString QuranAudioPaths::storageUrl(int chapter, int verse)
{
    return QStringLiteral("gs://") + QString::fromUtf8(BuildSettings::storageBucket) + QStringLiteral("/HolyQuran/")
           + subFolder(chapter) + QLatin1Char('/') + fileName(chapter, verse);
}

QString QuranAudioPaths::storagePath(const QString &url)
{
    // The prefix ends in a slash, so a bucket whose name merely begins with this one does not
    // match.
    const QString prefix = QStringLiteral("gs://") + QString::fromUtf8(BuildSettings::storageBucket) + QLatin1Char('/');
    if (!url.startsWith(prefix))
        return {};
    const QString path = url.mid(prefix.size());
    return CloudFiles::isValidPath(path) ? path : QString();
}

QString QuranAudioPaths::localPath(const QString &documentsDir, int chapter, int verse)
{
    QString name = fileName(chapter, verse);
    // Only the extension can match, as the rest of the name is S, A and digits.
    name.replace(QStringLiteral("amr"), QStringLiteral("wav"));
    return QDir(documentsDir).filePath(QStringLiteral("Quran/") + subFolder(chapter) + QLatin1Char('/') + name);
}

QString QuranAudioPaths::decodedPath(const QString &temporaryDir, const QString &localPath)
{
    return QDir(temporaryDir).filePath(QStringLiteral("quran_decoded_") + QFileInfo(localPath).completeBaseName()
                                       + QStringLiteral(".wav"));
}

namespace {

class DownloadRun : public QObject
{
    Q_OBJECT
public:
    bool abandoned = false;
signals:
    void done(const QString &error);
};

QCoro::Task<void> runDownload(CloudFiles *files, QString path, QString part, QString destination,
                              std::shared_ptr<DownloadRun> run)
{
    QString error = co_await files->download(path, part);
    // The caller removed the part file at the limit, but the store may have written to it since,
    // so it is removed again here.
    if (run->abandoned) {
        QFile::remove(part);
        co_return;
    }
    if (error.isEmpty()) {
        // QFile::rename refuses to overwrite, so an older copy has to go first.
        QFile::remove(destination);
        if (!QFile::rename(part, destination))
            error = QStringLiteral("cannot move the download to ") + destination;
    }
    if (!error.isEmpty())
        QFile::remove(part);
    emit run->done(error);
}

} // namespace

QCoro::Task<QString> QuranAudioPaths::download(CloudFiles *files, QString url, QString destination,
                                               std::chrono::milliseconds limit)
{
    if (!files)
        co_return QStringLiteral("no cloud file store");
    const QString path = storagePath(url);
    if (path.isEmpty())
        co_return QStringLiteral("refused address outside the application's bucket: ") + url;
    // The fresh UUID keeps two downloads of one verse out of each other's part file.
    const QString part = destination + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    auto run = std::make_shared<DownloadRun>();
    SignalWait<QString> finished(run.get(), &DownloadRun::done, limit);
    // Not awaited: the task may outlast this call, which is why it holds its own copies of the
    // strings and a share of run.
    runDownload(files, path, part, destination, run);
    const std::optional<QString> error = co_await finished;
    if (!error) {
        run->abandoned = true;
        QFile::remove(part);
        // QuranDetailState::tellNotPlayed recognises this text by its beginning. A limit of 1500
        // ms reads as 1.5 s.
        co_return QStringLiteral("no answer within %1 s").arg(limit.count() / 1000.0);
    }
    co_return *error;
}

#include "quran_audio_paths.moc"
