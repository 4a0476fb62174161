/*
 * Plays sounds through a media backend loaded from a separate module, so the player still works,
 * by reporting errors, where that module is absent. play() checks the file, the backend and the
 * outputs in that order, then hands the URL to a session that it creates once and reuses. A
 * process-wide list of live players lets a change of outputs reach each of them, and a player
 * whose output is gone stops and emits failed(). Tests can replace the whole player through the
 * factory, or just the list of outputs.
 */
#include "audio_player.h"
#include "base/log_categories.h"
#include "media_backend.h"
#include "plugin_module.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
AudioPlayer::Factory &factory()
{
    static AudioPlayer::Factory f;
    return f;
}

// No value means the machine's real outputs are used; an empty list is a value and stands for a
// machine without outputs.
std::optional<QList<QByteArray>> &standInOutputs()
{
    static std::optional<QList<QByteArray>> ids;
    return ids;
}

// The desktop players alive, told when the stand-in outputs change.
QList<DesktopAudioPlayer *> &livePlayers()
{
    static QList<DesktopAudioPlayer *> players;
    return players;
}
} // namespace

MediaBackend *MediaBackend::instance()
{
    const auto entry = PluginModule::entryPoint<SumavelMediaBackendFunction>(
        QStringLiteral(SUMAVEL_MEDIA_MODULE_FILE), "sumavelMediaBackend", "AudioPlayer");
    return entry ? entry() : nullptr;
}

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    // An empty factory means the desktop player.
    if (factory())
        return factory()();
    return std::make_unique<DesktopAudioPlayer>();
}

void AudioPlayer::setFactory(Factory f)
{
    factory() = std::move(f);
}

// Gives a URL for each accepted form: ":/a.mp3" becomes "qrc:/a.mp3", qrc: and file: URLs pass
// unchanged, and anything else is a file path, made absolute against the current directory and
// percent-encoded.
QString AudioPlayer::sourceUrl(const QString &source)
{
    if (source.startsWith(QLatin1String(":/")))
        return QStringLiteral("qrc") + source;
    if (source.startsWith(QLatin1String("qrc:")) || source.startsWith(QLatin1String("file:")))
        return source;
    return QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString AudioPlayer::noOutputError()
{
    return QStringLiteral("no audio output");
}

void AudioPlayer::logFailure(const QString &prefix, const QString &error)
{
    // Told apart by its text, and skipped because play() and outputsChanged() log a missing output
    // themselves.
    if (error != noOutputError())
        qCWarning(lcPlatform).noquote() << prefix + error;
}

QList<QByteArray> DesktopAudioPlayer::outputIds()
{
    if (standInOutputs())
        return *standInOutputs();
    MediaBackend *backend = MediaBackend::instance();
    return backend ? backend->audioOutputIds() : QList<QByteArray>();
}

void DesktopAudioPlayer::setOutputsForTesting(std::optional<QList<QByteArray>> ids)
{
    standInOutputs() = std::move(ids);
    // Walks a copy, because outputsChanged() emits failed() and a slot may create a player, which
    // appends to the live list.
    const QList<DesktopAudioPlayer *> players = livePlayers();
    for (DesktopAudioPlayer *player : players)
        player->outputsChanged();
}

void DesktopAudioPlayer::selectBackend()
{
    // A backend already chosen in the environment wins. The constructor does this before play()
    // first asks for the media module, since Qt reads the variable when multimedia starts.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

DesktopAudioPlayer::DesktopAudioPlayer(QObject *parent)
    : AudioPlayer(parent)
{
    selectBackend();
    livePlayers().append(this);
}

DesktopAudioPlayer::~DesktopAudioPlayer()
{
    livePlayers().removeAll(this);
    release();
}

bool DesktopAudioPlayer::play(const QString &source, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_released)
        return fail(QStringLiteral("the player was released"));
    const QUrl url(sourceUrl(source));
    // QFile wants the ":/" form of a resource, so "qrc:/a.mp3" is turned back into ":/a.mp3" for
    // the check below. A missing file returns before the session is touched, so a sound already
    // playing goes on.
    const QString path = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    if (!QFile::exists(path))
        return fail(QStringLiteral("no such sound: ") + source);
    // Never start without an output: Qt Multimedia would crash in its audio
    // thread. Without the media module nothing can play: the module's loading
    // wrote the one line of it.
    MediaBackend *backend = MediaBackend::instance();
    if (!backend) {
        if (m_session)
            m_session->stop();
        m_outputId.clear();
        return fail(noOutputError());
    }
    const QList<QByteArray> outputs = outputIds();
    const bool standIn = standInOutputs().has_value();
    const auto noOutput = [&] {
        if (m_session)
            m_session->stop();
        m_outputId.clear();
        qCWarning(lcPlatform).noquote() << QStringLiteral("AudioPlayer: no audio output, not playing ") + source;
        return fail(noOutputError());
    };
    if (outputs.isEmpty())
        return noOutput();
    if (!standIn) {
        static const bool watching = [backend] {
            // Every desktop player takes a change of the machine's outputs.
            backend->watchAudioOutputs([] {
                const QList<DesktopAudioPlayer *> players = livePlayers();
                for (DesktopAudioPlayer *player : players)
                    player->outputsChanged();
            });
            return true;
        }();
        Q_UNUSED(watching);
    }
    if (!m_session) {
        // The callbacks hold this player; release() destroys the session, and the destructor calls
        // it.
        m_session = backend->newSession([this] { emit finished(); },
                                        [this](const QString &message) { emit failed(message); });
    }
    m_source = source;
    if (!m_session->play(url, standIn ? QByteArray() : outputs.first()))
        return noOutput();
    // Remembered so that outputsChanged() can tell whether this sound's own output is still there.
    m_outputId = outputs.first();
    return true;
}

bool DesktopAudioPlayer::stop(QString *error)
{
    if (m_released) {
        if (error)
            *error = QStringLiteral("the player was released");
        return false;
    }
    // Stopping before anything was played is a success.
    if (m_session)
        m_session->stop();
    return true;
}

void DesktopAudioPlayer::release()
{
    if (m_released)
        return;
    // Final: play() and stop() fail from here on, while a second release() does nothing.
    m_released = true;
    m_session.reset();
}

bool DesktopAudioPlayer::isPlaying() const
{
    return m_session && m_session->isPlaying();
}

void DesktopAudioPlayer::outputsChanged()
{
    if (!m_session || m_session->isStopped())
        return;
    // Only the loss of the output in use matters: playing on A, a change from A, B to B, A goes
    // on, but a change to B alone stops the sound.
    if (outputIds().contains(m_outputId))
        return;
    // Stopped before the signal, so a slot that calls play() again starts from a stopped session
    // and picks a remaining output.
    m_session->stop();
    qCWarning(lcPlatform).noquote() << QStringLiteral("AudioPlayer: the audio output went away, stopped ") + m_source;
    emit failed(noOutputError());
}
