// The yardstick of the idle and launch benchmarks: the smallest Qt Quick
// window (a coloured rectangle and a line of text), at the host's window size,
// with the host's start-up and idle probes.
#include "base/quick/idle_probe.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Rectangle { anchors.fill: parent; color: \"white\";"
                      " Text { anchors.centerIn: parent; text: \"Sumavel\"; font.pixelSize: 24 } }",
                      QUrl(QStringLiteral("minimal.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    QQuickWindow view;
    view.resize(390, 844);
    view.setColor(Qt::white);
    root->setParentItem(view.contentItem());
    if (const qint64 started = qgetenv("SUMAVEL_STARTUP_PROBE").toLongLong(); started > 0) {
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &app,
            [started] {
                const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
                std::printf("minimal: first frame after %.1f ms\n", double(now - started) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    view.show();
    IdleProbe::install(&view, "minimal");
    return app.exec();
}
