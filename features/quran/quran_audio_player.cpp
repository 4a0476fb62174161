/*
 * Plays a recitation in two steps: the host is asked to decode the file, then the path that
 * results goes to the platform player. That player is created on first use and connected once; its
 * signals clear the playing flag and then call onComplete or onFailed. dispose is final: no new
 * player is created after it, and a play still waiting for the decoder returns false.
 */
#include "quran_audio_player.h"
#include "base/log_categories.h"

#include "quran_audio_paths.h"

#include "platform/disk_cache.h"
#include "platform/audio_player.h"
#include "platform/host_channels.h"

#include <QDebug>
#include <QPointer>

QuranAudioPlayer::QuranAudioPlayer(QObject *parent) : QObject(parent) {}

QuranAudioPlayer::~QuranAudioPlayer()
{
    dispose();
}

// Returns null once disposed, so callers that need a player check m_disposed first.
AudioPlayer *QuranAudioPlayer::player()
{
    if (!m_player && !m_disposed) {
        m_player = AudioPlayer::create();
        connect(m_player.get(), &AudioPlayer::finished, this, [this] {
            m_playing = false;
            if (onComplete)
                onComplete();
        });
        connect(m_player.get(), &AudioPlayer::failed, this, [this](const QString &error) {
            AudioPlayer::logFailure(QStringLiteral("QuranAudioPlayer: "), error);
            m_playing = false;
            m_lastError = error;
            if (onFailed)
                onFailed();
        });
    }
    return m_player.get();
}

QCoro::Task<QString> QuranAudioPlayer::_playablePath(QString path)
{
    const QString output = QuranAudioPaths::decodedPath(DiskCache::folder(DiskCache::Kind::Recitations), path);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("input"), path);
    arguments.insert(QStringLiteral("output"), output);
    const QString channel = QString::fromLatin1(kChannel);
    const QString method = QString::fromLatin1(kDecodeMethod);
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(channel, method, arguments);
    if (reply.ok()) {
        // toBool alone would also turn a non-zero number or ordinary text into true, hence the
        // type check.
        if (reply.value.typeId() == QMetaType::Bool && reply.value.toBool()) {
            DiskCache::noteWritten(DiskCache::Kind::Recitations);
            co_return output;
        }
        co_return path;
    }
    if (reply.isMissingMethod())
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranAudioPlayer: quran/amr_audio channel missing, playing AMR file directly");
    else
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranAudioPlayer: decode error ") + reply.error;
    co_return path;
}

QCoro::Task<bool> QuranAudioPlayer::play(QString path)
{
    // The decoding can outlast this object, so the guard is tested after the wait before any
    // member is read.
    QPointer<QuranAudioPlayer> self(this);
    const QString playable = co_await _playablePath(path);
    if (!self || m_disposed) {
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranAudioPlayer: player released");
        if (self)
            m_lastError = QStringLiteral("the player was released");
        co_return false;
    }
    AudioPlayer *audio = player();
    QString error;
    audio->stop(&error); // a stop that fails leaves nothing playing to stop
    // Without this, the message of a failed stop could be reported as the cause of a failed play.
    error.clear();
    if (!audio->play(playable, &error)) {
        AudioPlayer::logFailure(QStringLiteral("QuranAudioPlayer: "), error);
        m_playing = false;
        m_lastError = error;
        co_return false;
    }
    m_lastError.clear();
    m_playing = true;
    co_return true;
}

void QuranAudioPlayer::stop()
{
    m_playing = false;
    if (m_player)
        m_player->stop();
}

void QuranAudioPlayer::dispose()
{
    m_playing = false;
    m_disposed = true;
    if (m_player) {
        // Disconnecting comes first so that a signal emitted during the release cannot reach the
        // callbacks. A second dispose finds no player and skips this block.
        m_player->disconnect(this);
        m_player->release();
        m_player.reset();
    }
}
