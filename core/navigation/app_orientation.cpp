/*
 * Keeps the allowed orientations as one process-wide bit mask and recomputes it when a screen size
 * changes the split-view state. Nothing here turns the screen: users of the mask read it through
 * allowed().
 */
#include "app_orientation.h"

#include "core/device.h"

namespace {
int g_allowed = AppOrientation::PortraitUp;
}

void AppOrientation::allowPortraitOnly()
{
    g_allowed = PortraitUp;
}

void AppOrientation::allowLandscapeLeftOnly()
{
    g_allowed = LandscapeLeft;
}

void AppOrientation::restore(bool splitView)
{
    g_allowed = splitView ? (PortraitUp | LandscapeLeft | LandscapeRight) : PortraitUp;
}

int AppOrientation::allowed()
{
    return g_allowed;
}

namespace {
std::optional<bool> g_lastSplitView;
}

void OrientationPolicy::screenSizeChanged(const QSizeF &size)
{
    const bool splitView = Device::isDuoOpen(size);
    // An empty optional equals neither bool, so the first size gets through. Later sizes with the
    // same state change nothing, which leaves a landscape-only setting in place.
    if (g_lastSplitView == splitView)
        return;
    g_lastSplitView = splitView;
    AppOrientation::restore(splitView);
}

std::optional<bool> OrientationPolicy::lastSplitView()
{
    return g_lastSplitView;
}

void OrientationPolicy::reset()
{
    g_lastSplitView.reset();
    AppOrientation::allowPortraitOnly();
}
