#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickItem;

// The account screens' progress and result overlay: one box at a time over
// the whole window, dimming it and taking every touch. A spinner while
// something runs; a check mark or a cross with a text for a result, removed
// after a delay. Showing anything cancels a pending timed removal, so the
// newest box stays until its own removal.
class Hud : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSuccessDelayMs = 1000;
    static constexpr int kErrorDelayMs = 1500;
    static constexpr auto kOverlayUrl = "qrc:/qt/qml/Sumavel/features/account/AccountHud.qml";

    static Hud &instance();

    QString text() const { return m_text; }
    QString icon() const { return m_icon; } // "", "check" or "cross"

    static void attach(QQuickItem *context);
    static void show(QQuickItem *context, const QString &text = {});
    static void showSuccess(QQuickItem *context, const QString &text, int delayMs = kSuccessDelayMs);
    static void showError(QQuickItem *context, const QString &text);
    // Removes the box now (0) or after the delay; harmless without a box.
    static void dismiss(int delayMs = 0);

    static bool isShown() { return !instance().m_entry.isNull(); }
    static bool dismissalPending() { return instance().m_timer.isActive(); }

signals:
    void stateChanged();

private:
    Hud();
    void present(const QString &text, const QString &icon);
    void remove();

    QString m_text;
    QString m_icon;
    QPointer<QQuickItem> m_context;
    QPointer<QQuickItem> m_entry;
    QTimer m_timer;
};
