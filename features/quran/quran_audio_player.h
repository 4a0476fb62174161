#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class AudioPlayer;

// The recitation player of one open verse reader. Each play asks the host
// to decode the downloaded AMR file into a WAV file (channel
// quran/amr_audio) and plays the AMR file itself when the host cannot.
class QuranAudioPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kChannel = "quran/amr_audio";
    static constexpr auto kDecodeMethod = "decodeAmrToWav";

    explicit QuranAudioPlayer(QObject *parent = nullptr);
    ~QuranAudioPlayer() override;

    bool isPlaying() const { return m_playing; }
    // Why the last play could not start or stopped early; empty after a
    // play that started.
    QString lastError() const { return m_lastError; }
    // Called when a verse has played to its end.
    std::function<void()> onComplete;
    // Called when playing failed after it had started (the device, decoding).
    std::function<void()> onFailed;

    // Plays the file at path (its decoded copy when the host made one);
    // false when it could not start.
    QCoro::Task<bool> play(QString path);
    void stop();
    void dispose();

    // The decoded copy's path when the host answered exactly true, else path.
    static QCoro::Task<QString> _playablePath(QString path);

private:
    AudioPlayer *player();

    std::unique_ptr<AudioPlayer> m_player;
    QString m_lastError;
    bool m_playing = false;
    bool m_disposed = false;
};
