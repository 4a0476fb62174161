/*
 * Holds the playback state of an image sequence and reports its changes through one shared signal;
 * the busy indicator is just a fixed use of play, stop and setHeight.
 */
#include "frame_group.h"

void FrameGroup::play(const QString &imageName, int frames, int durationMs, bool repeats)
{
    m_imageName = imageName;
    m_frames = frames;
    m_durationMs = durationMs;
    m_repeats = repeats;
    m_animating = frames > 0;
    // Counts even a replay with identical arguments, which the other properties could not show.
    ++m_plays;
    emit changed();
}

void FrameGroup::stop()
{
    m_imageName.clear();
    m_frames = 0;
    m_animating = false;
    emit changed();
}

void FrameGroup::setHeight(int height)
{
    if (m_height == height)
        return;
    m_height = height;
    emit changed();
}

namespace WatchActivityIndicator {

void startActivityIndicator(FrameGroup *group)
{
    group->play(QStringLiteral("Activity"), 30, 1000, true);
    group->setHeight(30);
}

void stopActivityIndicator(FrameGroup *group)
{
    group->stop();
    group->setHeight(0);
}

} // namespace WatchActivityIndicator
