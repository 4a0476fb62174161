#pragma once

#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// The controls a finger can tap, as the host's tap walk and the exploring
// tests see them.
namespace harness {

// The item and its shown descendants, parents before children.
QList<QQuickItem *> shownItems(QQuickItem *root);

// Whether a finger's tap on the item is meant to do something: buttons and
// fields always; mouse areas and tap handlers only where something listens
// (one that listens to nothing only keeps taps from the page beneath).
bool reactsToTaps(QQuickItem *item);

// The shown, enabled controls of the window whose centre lies inside it.
QList<QQuickItem *> tapTargets(QQuickWindow *window);

// A short description of a control for logs and failure lists: its type,
// the nearest object name and the text it shows.
QString describeControl(QQuickItem *control);

// A finger's tap at the centre of the item: a press and a release at one
// point of the window, sent as the window system would.
void tap(QQuickItem *item);

} // namespace harness
