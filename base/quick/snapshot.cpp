/*
 * Takes a screenshot of a window after a delay, optionally with a dump of its texts, and ends the
 * application with an exit code that tells whether the files were written. takeSnapshot() returns
 * at once; the work runs in a timer's lambda, which polls while settled says no and then calls
 * takeSnapshot() again without that condition.
 */
#include "snapshot.h"

#include "text_dump.h"

#include "base/atomic_file.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdio>

namespace harness {

bool writeTexts(QQuickItem *root, const QString &path)
{
    const QByteArray texts = visibleTexts(root).join(QLatin1Char('\n')).toUtf8() + '\n';
    QString error;
    if (AtomicFile::write(path, texts, &error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

void takeSnapshot(QQuickWindow *window, QQuickItem *root, const QString &program, const QString &screenshot,
                  const QString &dumpTexts, int afterMs, std::function<bool()> settled)
{
    // The window and the root may be destroyed during the delay; QPointer then turns null.
    QPointer<QQuickWindow> target(window);
    QPointer<QQuickItem> content(root);
    QTimer::singleShot(afterMs, window, [=] {
        if (!target)
            return;
        if (settled && !settled()) {
            // The answer it asked for is still out: look again every 50 ms,
            // for 30 s at most.
            auto *look = new QTimer(target);
            look->setInterval(50);
            // The 30 s run from this connection, not from the call of takeSnapshot().
            QObject::connect(look, &QTimer::timeout, target, [=, started = QDeadlineTimer(30000)] {
                if (!settled() && !started.hasExpired())
                    return;
                look->stop();
                look->deleteLater();
                // settled is left out here, so the grab goes ahead even when the time ran out
                // without an answer.
                takeSnapshot(target, content, program, screenshot, dumpTexts, 0);
            });
            look->start();
            return;
        }
        const QImage image = target->grabWindow();
        if (image.isNull() || !image.save(screenshot)) {
            std::fprintf(stderr, "%s: cannot write the screenshot %s\n", qPrintable(program), qPrintable(screenshot));
            QCoreApplication::exit(1);
            return;
        }
        // writeTexts() has already printed the reason; this line adds the program and the path.
        if (!dumpTexts.isEmpty() && !writeTexts(content, dumpTexts)) {
            std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(program), qPrintable(dumpTexts));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("%s: screenshot written to %s\n", qPrintable(program), qPrintable(screenshot));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace harness
