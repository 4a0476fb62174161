#pragma once

#include <functional>

class QQuickWindow;

// The ways-in test's walk (tests/host/tst_ways_in.cpp). When
// SUMAVEL_TAP_WALK_AFTER_MS holds a number of milliseconds, the host waits
// that long after the app is up, or after the last later launch it showed,
// then taps the page in front as a finger would: every shown, enabled
// control in turn (at most 40), each from the page as it was, going back
// after each tap that opened a page, a sheet or an alert (Return answers an
// alert, Back leaves the rest). A tap that left the page (its back button)
// is followed by reopen(), the launch shown again as the user would tap the
// notification again, and the walk goes on with the next control of the
// page then in front. It prints
//   "host: tap walk on PAGE starts"   (PAGE: the object name of the page in front)
// writes the visible texts to the file SUMAVEL_TAP_WALK_TEXTS names (as
// --dump-texts does) at that moment, prints one line per tap
//   "host: tap walk taps CONTROL"
// "host: tap walk left PAGE by CONTROL" and "host: tap walk back on PAGE"
// around a reopening, and at the end
//   "host: tap walk tapped N controls on PAGE"
// and quits with exit code 0; a tap that leads where Back cannot return
// from prints "host: tap walk cannot return to PAGE after CONTROL" and quits
// with exit code 3. Without the variable nothing happens.
namespace TapWalk {
void install(QQuickWindow *window, std::function<void()> reopen);
// A launch (the host's own, or a later one) was shown: the wait starts anew.
void launchShown();
} // namespace TapWalk
