#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Plays one sound at a time: an application asset (":/assets/..." or a
// "qrc:" address) or a file on disk, always from its start. Each owner
// (a page, an alarm, the Quran reader) makes its own player with create()
// and releases it when it is done with it.
//
// play() and stop() answer at once: false with the error text when the
// request could not be made (a missing asset, a released player). Errors
// that arrive later, while decoding or on the audio device, come as
// failed(); the end of a sound that played to its end comes as finished().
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

signals:
    void finished();
    void failed(const QString &error);
};

class QMediaPlayer;
class QAudioOutput;

// Desktop: Qt Multimedia's QMediaPlayer on its FFmpeg backend, with the
// default audio output.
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

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QString m_source;
    bool m_released = false;
};
