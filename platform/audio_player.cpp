#include "audio_player.h"
#include "base/log_categories.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {
AudioPlayer::Factory &factory()
{
    static AudioPlayer::Factory f;
    return f;
}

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

// The machine's output of this id, or a null device.
QAudioDevice machineOutput(const QByteArray &id)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : outputs) {
        if (device.id() == id)
            return device;
    }
    return {};
}
} // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    if (factory())
        return factory()();
    return std::make_unique<DesktopAudioPlayer>();
}

void AudioPlayer::setFactory(Factory f)
{
    factory() = std::move(f);
}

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
    if (error != noOutputError())
        qCWarning(lcPlatform).noquote() << prefix + error;
}

QList<QByteArray> DesktopAudioPlayer::outputIds()
{
    if (standInOutputs())
        return *standInOutputs();
    const QAudioDevice preferred = QMediaDevices::defaultAudioOutput();
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (preferred.isNull() || !outputs.contains(preferred))
        return {};
    QList<QByteArray> ids{preferred.id()};
    for (const QAudioDevice &device : outputs) {
        if (device != preferred)
            ids.append(device.id());
    }
    return ids;
}

void DesktopAudioPlayer::setOutputsForTesting(std::optional<QList<QByteArray>> ids)
{
    standInOutputs() = std::move(ids);
    const QList<DesktopAudioPlayer *> players = livePlayers();
    for (DesktopAudioPlayer *player : players)
        player->outputsChanged();
}

void DesktopAudioPlayer::selectBackend()
{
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
    const QString path = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    if (!QFile::exists(path))
        return fail(QStringLiteral("no such sound: ") + source);
    // Never start without an output: Qt Multimedia would crash in its audio
    // thread.
    const QList<QByteArray> outputs = outputIds();
    const bool standIn = standInOutputs().has_value();
    const QAudioDevice device = outputs.isEmpty() || standIn ? QAudioDevice() : machineOutput(outputs.first());
    if (outputs.isEmpty() || (!standIn && device.isNull())) {
        if (m_player)
            m_player->stop();
        m_outputId.clear();
        qCWarning(lcPlatform).noquote() << QStringLiteral("AudioPlayer: no audio output, not playing ") + source;
        return fail(noOutputError());
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                emit finished();
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &message) {
            emit failed(message);
        });
    }
    m_source = source;
    m_player->stop();
    m_outputId = outputs.first();
    if (standIn) {
        m_player->setAudioOutput(nullptr);
    } else {
        if (!m_devices) {
            m_devices = new QMediaDevices(this);
            connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &DesktopAudioPlayer::outputsChanged);
        }
        // The default output of now: it may have changed since the last sound.
        if (!m_output)
            m_output = new QAudioOutput(this);
        m_output->setDevice(device);
        m_player->setAudioOutput(m_output);
    }
    m_player->setSource(url);
    m_player->setPosition(0);
    m_player->play();
    return true;
}

bool DesktopAudioPlayer::stop(QString *error)
{
    if (m_released) {
        if (error)
            *error = QStringLiteral("the player was released");
        return false;
    }
    if (m_player)
        m_player->stop();
    return true;
}

void DesktopAudioPlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    delete m_player;
    delete m_output;
    delete m_devices;
    m_player = nullptr;
    m_output = nullptr;
    m_devices = nullptr;
}

bool DesktopAudioPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void DesktopAudioPlayer::outputsChanged()
{
    if (!m_player || m_player->playbackState() == QMediaPlayer::StoppedState)
        return;
    if (outputIds().contains(m_outputId))
        return;
    m_player->stop();
    qCWarning(lcPlatform).noquote() << QStringLiteral("AudioPlayer: the audio output went away, stopped ") + m_source;
    emit failed(noOutputError());
}
