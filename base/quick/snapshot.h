#pragma once

#include <QString>
#include <functional>

class QQuickWindow;
class QQuickItem;

namespace harness {

// Grabs the window after afterMs, writes it as a PNG and, when dumpTexts is
// set, the visible texts of root one per line, then quits the application
// with 0, or 1 when a file cannot be written. Messages start with program.
// With settled, a window still waiting for an answer it asked for (settled
// false after afterMs) is grabbed once it has it, or after 30 s more.
void takeSnapshot(QQuickWindow *window, QQuickItem *root, const QString &program, const QString &screenshot,
                  const QString &dumpTexts, int afterMs, std::function<bool()> settled = {});

// Writes the visible texts of root to path, one per line, atomically.
bool writeTexts(QQuickItem *root, const QString &path);

} // namespace harness
