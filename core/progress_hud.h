#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QQuickItem;

// The finder's process-wide progress and error box. At most one box shows,
// centred over the window of the screen that asked for it; touches pass
// through it to the screen below. An error box goes by itself after 2.5 s;
// any new box (or dismiss) removes the previous one and its timer, so a late
// timer never removes a newer box. The plain box that pages embed is the
// QML component ProgressHud.
class ProgressHud : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kErrorDuration{2500};
    static constexpr auto kBoxUrl = "qrc:/qt/qml/Sumavel/core/ui/HudBox.qml";
    static constexpr auto kErrorText = "Something went wrong";

    static ProgressHud &instance();

    // A box with an activity indicator, replacing any box shown; nothing
    // when the context is not in a window.
    static void show(QQuickItem *context);
    // A box with a close icon and "Something went wrong" for 2.5 s.
    static void showError(QQuickItem *context);
    // Removes the box and its timer; harmless when nothing shows.
    static void dismiss();

    static QQuickItem *box() { return instance().m_box; }
    static bool isShowing() { return !instance().m_box.isNull(); }
    static bool errorTimerActive() { return instance().m_timer.isActive(); }

signals:
    void showingChanged();

private:
    ProgressHud();
    static void showBox(QQuickItem *context, bool error);

    QPointer<QQuickItem> m_box;
    QTimer m_timer;
};
