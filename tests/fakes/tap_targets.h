#pragma once

#include "base/quick/tap_targets.h"

#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// The controls a finger can tap, as the exploring tests see them
// (reactsToTaps, tapTargets), and what a screen reader says of them.
using harness::reactsToTaps;
using harness::tapTargets;
using harness::describeControl;

// What a screen reader misses on a control: "" when the control, or the
// item that draws it (its parent or grandparent, as a link's text around
// its mouse area), has an accessible role that can be acted on and a name;
// else "no role" or "no name". Call QAccessible::setActive(true) first: the
// Controls made since name themselves then (the platform of headless runs
// has no screen reader to switch it on).
QString accessibilityGap(QQuickItem *control);

// Whether the control says it is no control for screen readers
// (Accessible.ignored: a tap beside the fields that ends the editing).
bool accessiblyIgnored(QQuickItem *control);

