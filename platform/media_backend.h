#pragma once

// What App asks of Qt Multimedia, answered by the media module
// (platform/media/media_module.cpp), which App loads at the first sound or
// device question (MediaBackend::instance()). Only this header is shared
// with the module: the classes are interfaces, without Qt's meta-objects.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// One media player with its audio output; stops and lets go of its source
// when destroyed.
class MediaSession
{
public:
    virtual ~MediaSession() = default;
    // Plays url from its start on the audio output of this id, or, with an
    // empty id, decoded without any output. False, with nothing started, when
    // the machine has no output of this id (any longer).
    virtual bool play(const QUrl &url, const QByteArray &outputId) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isStopped() const = 0;
};

class MediaBackend
{
public:
    // The module's backend, loaded at the first call; nullptr, logged once,
    // when the module cannot be loaded.
    static MediaBackend *instance();

    // The ids of the machine's audio outputs, the default one first; empty
    // when it has none or no usable default.
    virtual QList<QByteArray> audioOutputIds() const = 0;
    virtual bool hasCamera() const = 0;
    // From now on, changed is called on every change of the machine's audio
    // outputs (main thread).
    virtual void watchAudioOutputs(std::function<void()> changed) = 0;
    // ended: a sound played to its end; failed: a decoding or device error.
    virtual std::unique_ptr<MediaSession> newSession(std::function<void()> ended,
                                                     std::function<void(const QString &)> failed) = 0;

protected:
    ~MediaBackend() = default;
};

// The module's entry point.
extern "C" {
using SumavelMediaBackendFunction = MediaBackend *(*)();
}
