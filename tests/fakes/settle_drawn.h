#pragma once

// Waits, for at most 30 s, until page transitions have ended and the texts
// and pictures the window draws stay where they are over two looks: what
// the layout check and the screen reader's tree test read is then at rest.
#include "fakes/layout_walk.h"
#include "fakes/quick_support.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>

inline void settleDrawn(QQuickWindow *window)
{
    waitForStill(window->contentItem());
    const auto look = [window] {
        QStringList parts;
        for (const layout::Drawn &d : layout::gatherDrawn(window->contentItem(), window->size()))
            parts << d.what + QString::asprintf("@%.0f,%.0f,%.0f,%.0f", d.painted.x(), d.painted.y(),
                                                 d.painted.width(), d.painted.height());
        return parts.join(QLatin1Char('|'));
    };
    QString last = look();
    int still = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && still < 2) {
        QTest::qWait(60);
        QString now = look();
        still = now == last && !anyStackBusy(window->contentItem()) ? still + 1 : 0;
        last = std::move(now);
    }
}
