/*
 * Feeds the page of one kalima and toggles its recitation. The route arguments are unpacked into a
 * row map, a position and a title; the text getters read columns of that map, and the sound's path
 * comes from the position. The player is made on first use and kept for later plays, and its
 * finished and failed signals lead back to setPlaying.
 */
#include "kalima_detail_screen.h"

#include "content_common.h"
#include "content_routes.h"
#include "kalima_screen.h"
#include "core/navigation/route_args.h"
#include "platform/audio_player.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QFile>

KalimaDetailState::KalimaDetailState(QObject *parent)
    : QObject(parent)
{
}

KalimaDetailState::~KalimaDetailState()
{
    // The signals are cut before stop(), so nothing raised while stopping can call setPlaying on
    // an object that is being destroyed.
    if (m_player) {
        disconnect(m_player.get(), nullptr, this, nullptr);
        m_player->stop();
        m_player->release();
    }
}

void KalimaDetailState::setRouteArgs(const QVariant &args)
{
    m_routeArgs = args;
    const KalimaDetailArgs parsed = KalimaDetailArgs::from(args);
    m_kalima = parsed.kalima;
    m_index = parsed.kalimaIndex;
    m_title = parsed.title;
    // This one signal serves the title, the texts and soundAvailable, so it comes after every
    // field has its new value.
    emit routeArgsChanged();
}

QString KalimaDetailState::number() const
{
    return KalimaScreenState::numberOf(m_kalima);
}

QString KalimaDetailState::column(const char *name) const
{
    // A column without a text value gives an empty string.
    return RouteArgs::text(m_kalima.value(QString::fromLatin1(name))).value_or(QString());
}

QString KalimaDetailState::soundPath() const
{
    return ContentAssets::path(QStringLiteral("kalimas/kalma_%1.m4a").arg(m_index));
}

bool KalimaDetailState::soundAvailable() const
{
    return hasKalima() && QFile::exists(soundPath());
}

void KalimaDetailState::start()
{
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("kalima_detail_page_visit"));
}

AudioPlayer *KalimaDetailState::player()
{
    if (!m_player) {
        m_player = AudioPlayer::create();
        connect(m_player.get(), &AudioPlayer::finished, this, [this] { setPlaying(false); });
        connect(m_player.get(), &AudioPlayer::failed, this, [this](const QString &error) {
            AudioPlayer::logFailure(QStringLiteral("Error in audioPlayer: "), error);
            setPlaying(false);
        });
    }
    return m_player.get();
}

void KalimaDetailState::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void KalimaDetailState::playPause()
{
    if (m_playing) {
        player()->stop();
        setPlaying(false);
        return;
    }
    // Set before play(), so that a failure, reported by the signal or by the return value, has the
    // last word and puts the flag back to false.
    setPlaying(true);
    FirAnalytics::logEvent(QStringLiteral("kalimah_play_clicked"));
    QString error;
    if (!player()->play(soundPath(), &error)) {
        AudioPlayer::logFailure(QStringLiteral("Error in audioPlayer: "), error);
        setPlaying(false);
    }
}
