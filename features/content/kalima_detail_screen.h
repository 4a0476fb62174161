/*
 * Gives QML one kalima as read-only properties that hang on the writable routeArgs: setting it
 * replaces the map, the index and the title, and routeArgsChanged makes the bindings read them
 * again. Playback has its own signal, playingChanged. start() acts once per object, and
 * playPause() does not depend on it.
 */
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The forward declaration is enough for the unique_ptr member only because constructor and
// destructor are defined where the full class is included; an inline destructor here would not
// compile.
class AudioPlayer;

// The state of one kalima's page: its texts and the play/stop of its
// recitation (kalimas/kalma_<position>.m4a). Without that sound there is no
// play button.
class KalimaDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A KalimaDetailArgs or a map with "kalima", "kalimaIndex", "title".
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY routeArgsChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeArgsChanged)
    Q_PROPERTY(bool hasKalima READ hasKalima NOTIFY routeArgsChanged)
    Q_PROPERTY(QString number READ number NOTIFY routeArgsChanged)
    Q_PROPERTY(QString arabic READ arabic NOTIFY routeArgsChanged)
    Q_PROPERTY(QString english READ english NOTIFY routeArgsChanged)
    Q_PROPERTY(QString meaning READ meaning NOTIFY routeArgsChanged)
    Q_PROPERTY(bool soundAvailable READ soundAvailable NOTIFY routeArgsChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit KalimaDetailState(QObject *parent = nullptr);
    ~KalimaDetailState() override;

    QVariant routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariant &args);
    QString title() const { return m_title; }
    // An empty map stands for no kalima, and soundAvailable is then false whatever the index.
    bool hasKalima() const { return !m_kalima.isEmpty(); }
    QString number() const;
    QString arabic() const { return column("kalma_name_ar"); }
    QString english() const { return column("kalma_name_en"); }
    QString meaning() const { return column("kalma_meaning_en"); }
    bool soundAvailable() const;
    bool playing() const { return m_playing; }
    // "kalimas/kalma_<index>.m4a" under the assets.
    QString soundPath() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void playPause();

signals:
    void routeArgsChanged();
    void playingChanged();

private:
    QString column(const char *name) const;
    AudioPlayer *player();
    void setPlaying(bool playing);

    QVariant m_routeArgs;
    QVariantMap m_kalima;
    // Counted from 1: the first row of the list arrives as 1 and plays kalma_1.m4a.
    int m_index = 1;
    QString m_title;
    bool m_playing = false;
    bool m_started = false;
    // Null until player() is first called; use player() rather than this pointer to start a sound.
    std::unique_ptr<AudioPlayer> m_player;
};
