#pragma once

#include "platform/audio_player.h"

#include <QMediaPlayer>
#include <QStringList>
#include <QTimer>
#include <memory>

// Players for tests. While a FakeAudioPlayers lives, AudioPlayer::create()
// makes FakeAudioPlayer objects that write what they are asked into one
// shared record ("play <source>", "stop", "release"). A played sound
// finishes after finishAfterMs (when set) or when the test calls finish().
// noOutput stands for a machine without an audio output: play() is refused
// with AudioPlayer::noOutputError() as the desktop player refuses it, and
// removeOutput() stops what plays the way the desktop player does when its
// output goes away.
class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    struct Shared
    {
        QStringList calls;
        QString playError;  // play() fails with this text when set
        QString stopError;  // stop() fails with this text when set
        int finishAfterMs = -1;
        bool noOutput = false; // no audio output: play() fails with noOutputError()
        QList<FakeAudioPlayer *> players;
    };

    explicit FakeAudioPlayer(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
        m_shared->players.append(this);
        m_finish.setSingleShot(true);
        connect(&m_finish, &QTimer::timeout, this, &FakeAudioPlayer::finish);
    }
    ~FakeAudioPlayer() override { m_shared->players.removeAll(this); }

    bool play(const QString &source, QString *error = nullptr) override
    {
        m_shared->calls << QStringLiteral("play ") + source;
        if (m_released || !m_shared->playError.isEmpty() || m_shared->noOutput) {
            QString message = m_shared->playError;
            if (m_released) {
                message = QStringLiteral("released");
            } else if (message.isEmpty()) {
                message = AudioPlayer::noOutputError(); // and nothing plays on, as on the desktop
                m_finish.stop();
                m_playing = false;
            }
            if (error)
                *error = message;
            return false;
        }
        m_source = source;
        m_playing = true;
        if (m_shared->finishAfterMs >= 0)
            m_finish.start(m_shared->finishAfterMs);
        return true;
    }
    bool stop(QString *error = nullptr) override
    {
        m_shared->calls << QStringLiteral("stop");
        m_finish.stop();
        m_playing = false;
        if (!m_shared->stopError.isEmpty()) {
            if (error)
                *error = m_shared->stopError;
            return false;
        }
        return true;
    }
    void release() override
    {
        m_shared->calls << QStringLiteral("release");
        m_finish.stop();
        m_playing = false;
        m_released = true;
    }
    bool isPlaying() const override { return m_playing; }
    QString source() const override { return m_source; }

    // The playing sound reached its end.
    void finish()
    {
        if (!m_playing)
            return;
        m_playing = false;
        emit finished();
    }
    // A failure reported while playing.
    void fail(const QString &error)
    {
        m_playing = false;
        emit failed(error);
    }

private:
    std::shared_ptr<Shared> m_shared;
    QTimer m_finish;
    QString m_source;
    bool m_playing = false;
    bool m_released = false;
};

// Qt's FFmpeg backend writes a debug line of its own (">>>> listing
// codecs") when it is first used; a test that counts log lines of the
// desktop player starts the backend before it counts.
inline void startMediaBackend()
{
    DesktopAudioPlayer::selectBackend();
    QMediaPlayer player;
}

class FakeAudioPlayers
{
public:
    FakeAudioPlayers()
        : shared(std::make_shared<FakeAudioPlayer::Shared>())
    {
        AudioPlayer::setFactory([s = shared] { return std::make_unique<FakeAudioPlayer>(s); });
    }
    ~FakeAudioPlayers() { AudioPlayer::setFactory({}); }

    QStringList &calls() { return shared->calls; }
    // The machine's last audio output goes away: what plays stops with
    // failed(), and later plays are refused.
    void removeOutput()
    {
        shared->noOutput = true;
        const QList<FakeAudioPlayer *> players = shared->players;
        for (FakeAudioPlayer *player : players) {
            if (player->isPlaying())
                player->fail(AudioPlayer::noOutputError());
        }
    }
    std::shared_ptr<FakeAudioPlayer::Shared> shared;
};
