#pragma once

#include <QSizeF>
#include <optional>

// The orientations the app allows: portrait up only, except while a tablet
// shows the app in split view.
class AppOrientation
{
public:
    enum Orientation { PortraitUp = 1, LandscapeLeft = 2, LandscapeRight = 4 };
    static void allowPortraitOnly();
    // Only landscape-left: a phone turns while a wide table is shown.
    static void allowLandscapeLeftOnly();
    static void restore(bool splitView);
    static int allowed();
};

// Re-applies the allowed orientations whenever the split-view state of the
// screen the app is shown on changes (and once for the first size seen).
class OrientationPolicy
{
public:
    static void screenSizeChanged(const QSizeF &size);
    static std::optional<bool> lastSplitView();
    static void reset(); // for tests
};
