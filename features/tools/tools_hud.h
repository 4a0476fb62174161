#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>

class QQuickItem;

// The tools' overlay, one at a time for the whole application: a light box
// in the middle of the window with a spinner (progress) or an information
// icon (info) above a text. The progress box takes the touches that land on
// it; the information box lets every touch pass and goes by itself after
// 1.5 s. Every show starts by dismissing what was shown, timer included, so
// a pending timer never removes a later box.
class ToolsHud : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInfoDuration{1500};
    static constexpr auto kBoxUrl = "qrc:/qt/qml/Sumavel/features/tools/ToolsHudBox.qml";

    static ToolsHud &instance();

    // Nothing shows when the context is not in a window.
    static void show(QQuickItem *context, const QString &text, bool info = false);
    static void showInfo(QQuickItem *context, const QString &text);
    static void dismiss();

    static QQuickItem *box() { return instance().m_box; }
    static bool isShowing() { return !instance().m_box.isNull(); }
    static bool timerActive() { return instance().m_timer.isActive(); }

signals:
    void showingChanged();

private:
    ToolsHud();

    QPointer<QQuickItem> m_box;
    QTimer m_timer;
};
