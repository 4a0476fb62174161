#pragma once

#include <QObject>
#include <QString>

// An interface group whose background is an image sequence: frames
// "<imageName>0" to "<imageName><frames - 1>" played over durationMs, once
// or repeating. The view draws it; playing again restarts the sequence.
class FrameGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName NOTIFY changed)
    Q_PROPERTY(int frames READ frames NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(bool repeats READ repeats NOTIFY changed)
    Q_PROPERTY(bool animating READ animating NOTIFY changed)
    Q_PROPERTY(int height READ height NOTIFY changed)
    Q_PROPERTY(int plays READ plays NOTIFY changed)
public:
    // height -1: the group keeps the height of its layout.
    explicit FrameGroup(int height = -1, QObject *parent = nullptr) : QObject(parent), m_height(height) {}

    void play(const QString &imageName, int frames, int durationMs, bool repeats);
    // Stops the animation and removes the background image.
    void stop();
    void setHeight(int height);

    QString imageName() const { return m_imageName; }
    int frames() const { return m_frames; }
    int durationMs() const { return m_durationMs; }
    bool repeats() const { return m_repeats; }
    bool animating() const { return m_animating; }
    int height() const { return m_height; }
    int plays() const { return m_plays; }

signals:
    void changed();

private:
    QString m_imageName;
    int m_frames = 0;
    int m_durationMs = 0;
    bool m_repeats = false;
    bool m_animating = false;
    int m_height = -1;
    int m_plays = 0;
};

// The watch's busy indicator, shown in a group of a screen.
namespace WatchActivityIndicator {
// "Activity0" to "Activity29" over one second, repeating; the group 30 high.
void startActivityIndicator(FrameGroup *group);
// No animation, no image, height 0.
void stopActivityIndicator(FrameGroup *group);
} // namespace WatchActivityIndicator
