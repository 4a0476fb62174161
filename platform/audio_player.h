#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Plays one sound at a time: an application asset (":/assets/..." or a
// "qrc:" address) or a file on disk, always from its start. Each owner
// (a page, an alarm, the Quran reader) makes its own player with create()
// and releases it when it is done with it.
//
// play() and stop() answer at once: false with the error text when the
// request could not be made (a missing asset, a released player, no audio
// output on the machine). Errors that arrive later, while decoding or on
// the audio device, come as failed(); the end of a sound that played to its
// end comes as finished().
//
// Without an audio output a sound is skipped: play() fails, or a playing
// sound stops with failed(), both with noOutputError(); the player writes
// the one log line of it, so a caller adds none (logFailure()).
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    virtual bool play(const QString &source, QString *error = nullptr) = 0;
    virtual bool stop(QString *error = nullptr) = 0;
    // Stops and frees the audio device; the player plays nothing afterwards.
    virtual void release() = 0;
    virtual bool isPlaying() const = 0;
    // The source of the last play(), empty before the first.
    virtual QString source() const = 0;

    // A new player of the installed kind (the desktop one unless a test or
    // the host installed another factory).
    static std::unique_ptr<AudioPlayer> create();
    using Factory = std::function<std::unique_ptr<AudioPlayer>()>;
    // An empty factory restores the desktop player.
    static void setFactory(Factory factory);

    // The address of an application asset path or of a file path.
    static QString sourceUrl(const QString &source);

    // The error of a sound skipped or stopped for want of an audio output.
    static QString noOutputError();
    // A caller's log line of a failed play() or of failed(): prefix followed
    // by the error, except for noOutputError(), which the player has logged.
    static void logFailure(const QString &prefix, const QString &error);

signals:
    void finished();
    void failed(const QString &error);
};

class MediaSession;

// Desktop: Qt Multimedia's QMediaPlayer on its FFmpeg backend, with the
// default audio output. Qt Multimedia is reached through the media module
// (platform/media_backend.h), loaded at the first play(); without it the
// machine counts as one without audio output.
//
// Qt Multimedia crashes in its audio thread when it plays with no output
// device, so play() first asks for the outputs (outputIds()) and refuses
// when there is none. While a sound plays, a change of the machine's
// outputs that takes away the one it plays on stops it with failed().
class DesktopAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit DesktopAudioPlayer(QObject *parent = nullptr);
    ~DesktopAudioPlayer() override;

    bool play(const QString &source, QString *error = nullptr) override;
    bool stop(QString *error = nullptr) override;
    void release() override;
    bool isPlaying() const override;
    QString source() const override { return m_source; }

    // Chooses the FFmpeg backend unless the environment chose one; must run
    // before the first media player is made.
    static void selectBackend();

    // The ids of the usable audio outputs, the default one first; empty when
    // the machine has no output or no usable default.
    static QList<QByteArray> outputIds();
    // Tests: stand-in output ids (the default first) in place of the
    // machine's; std::nullopt gives the machine's back. Every desktop player
    // takes a change of them as a change of the machine's outputs. No device
    // is behind a stand-in, so a sound played on one is decoded without any
    // audio output attached: it plays, silently.
    static void setOutputsForTesting(std::optional<QList<QByteArray>> ids);

private:
    void outputsChanged();

    std::unique_ptr<MediaSession> m_session;
    QString m_source;
    QByteArray m_outputId; // the output the last sound was started on
    bool m_released = false;
};
