#include "audio_player.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {
AudioPlayer::Factory &factory()
{
    static AudioPlayer::Factory f;
    return f;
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

void DesktopAudioPlayer::selectBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

DesktopAudioPlayer::DesktopAudioPlayer(QObject *parent)
    : AudioPlayer(parent)
{
    selectBackend();
}

DesktopAudioPlayer::~DesktopAudioPlayer()
{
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
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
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
    m_player = nullptr;
    m_output = nullptr;
}

bool DesktopAudioPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}
