// Qt Multimedia's side of App's audio player and camera check, built as a
// module of its own: Qt Multimedia brings PulseAudio, libsndfile with its
// codecs and more, which App would otherwise load (and relocate) at every
// start. App loads this module at its first sound (MediaBackend::instance()).
#include "platform/media_backend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>

namespace {

// Asks for the outputs afresh on each call, so an unplugged device is not found. No match gives a
// null QAudioDevice, which play() tests with isNull().
QAudioDevice machineOutput(const QByteArray &id)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : outputs) {
        if (device.id() == id)
            return device;
    }
    return {};
}

class Session final : public MediaSession
{
public:
    // Both connections use the player as context, so they end with it. Only EndOfMedia counts as
    // ended; other status changes are ignored.
    Session(std::function<void()> ended, std::function<void(const QString &)> failed)
    {
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [ended = std::move(ended)](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia)
                                 ended();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [failed = std::move(failed)](QMediaPlayer::Error, const QString &message) { failed(message); });
    }

    ~Session() override
    {
        m_player.stop();
        // An empty source makes the player let go of its media.
        m_player.setSource(QUrl());
    }

    bool play(const QUrl &url, const QByteArray &outputId) override
    {
        // Comes before the device lookup, so that a false return leaves the previous sound silent
        // too.
        m_player.stop();
        if (outputId.isEmpty()) {
            m_player.setAudioOutput(nullptr);
        } else {
            // The device of now: the default output may have changed since the last sound.
            const QAudioDevice device = machineOutput(outputId);
            if (device.isNull())
                return false;
            // Created with the first non-empty id and then reused, so a session that only decodes
            // never makes one.
            if (!m_output)
                m_output = std::make_unique<QAudioOutput>();
            m_output->setDevice(device);
            m_player.setAudioOutput(m_output.get());
        }
        m_player.setSource(url);
        m_player.setPosition(0);
        m_player.play();
        // True means that playback was requested; an error found later arrives through failed.
        return true;
    }

    void stop() override { m_player.stop(); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    bool isStopped() const override { return m_player.playbackState() == QMediaPlayer::StoppedState; }

private:
    std::unique_ptr<QAudioOutput> m_output; // outlives the player, which refers to it
    QMediaPlayer m_player;
};

class Backend final : public MediaBackend
{
public:
    QList<QByteArray> audioOutputIds() const override
    {
        const QAudioDevice preferred = QMediaDevices::defaultAudioOutput();
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        // A default missing from the list counts as no usable output. Otherwise it goes first and
        // the rest keep their order: outputs A, B, C with default B give B, A, C.
        if (preferred.isNull() || !outputs.contains(preferred))
            return {};
        QList<QByteArray> ids{preferred.id()};
        for (const QAudioDevice &device : outputs) {
            if (device != preferred)
                ids.append(device.id());
        }
        return ids;
    }

    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    void watchAudioOutputs(std::function<void()> changed) override
    {
        // The application owns the watcher, and the QPointer turns null once it is deleted. Each
        // call adds one more connection, so earlier callbacks keep firing.
        if (!m_devices)
            m_devices = new QMediaDevices(QCoreApplication::instance());
        QObject::connect(m_devices, &QMediaDevices::audioOutputsChanged, m_devices, std::move(changed));
    }

    std::unique_ptr<MediaSession> newSession(std::function<void()> ended,
                                             std::function<void(const QString &)> failed) override
    {
        return std::make_unique<Session>(std::move(ended), std::move(failed));
    }

private:
    QPointer<QMediaDevices> m_devices;
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by name. The backend is a
// static object that callers must not delete.
extern "C" Q_DECL_EXPORT MediaBackend *sumavelMediaBackend()
{
    static Backend backend;
    return &backend;
}
