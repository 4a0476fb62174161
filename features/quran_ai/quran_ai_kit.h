#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// The assistant's two named colours.
class QColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor quranAIBG READ quranAIBG CONSTANT)
    Q_PROPERTY(QColor lightBackground READ lightBackground CONSTANT)
public:
    static QColors *create(QQmlEngine *, QJSEngine *);
    static QColor quranAIBG();
    static QColor lightBackground();

    // The display filter, for the views.
    Q_INVOKABLE static QString removeSpecialStrings(const QString &text);
    Q_INVOKABLE static QColor withAlpha(QColor color, qreal alpha)
    {
        color.setAlphaF(float(alpha));
        return color;
    }

private:
    QColors() = default;
};

// The assistant's overlays: one HUD (spinner or error box) and one toast
// ("copied to clipboard"), each in its own slot over the window; a new
// one replaces the one in its slot. Both let every touch through.
class QuranAIHud : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kToastDuration{3000};
    static constexpr auto kHudUrl = "qrc:/qt/qml/Sumavel/features/quran_ai/QuranAIHudBox.qml";
    static constexpr auto kToastUrl = "qrc:/qt/qml/Sumavel/features/quran_ai/QuranAIToast.qml";

    static QuranAIHud &instance();

    static void show(QQuickItem *context);
    static void showError(QQuickItem *context, const QString &text);
    static void dismiss();
    static void toast(QQuickItem *context);

    // How long an error stays: max(5 s, 60 ms per UTF-16 unit + 0.5 s).
    static std::chrono::milliseconds errorDelay(const QString &text);

    static QQuickItem *hud() { return instance().m_hud; }
    static QQuickItem *toastBox() { return instance().m_toast; }
    static bool hudTimerActive() { return instance().m_hudTimer.isActive(); }
    static int hudTimerInterval() { return instance().m_hudTimer.interval(); }

private:
    QuranAIHud();
    static void present(QQuickItem *context, const QString &text, bool error);

    QPointer<QQuickItem> m_hud;
    QPointer<QQuickItem> m_toast;
    QTimer m_hudTimer;
    QTimer m_toastTimer;
};

// A modal alert titled "Sumavel" with the message and one button (by
// default the translated "Ok"); completes when it is closed.
QCoro::Task<void> showQuranAIAlert(QQuickItem *context, QString message, QString ok = {});

// The model's role prefixes cut from the start of an answer for display.
QString removeSpecialStrings(QString text);

// The ends of the user-perceived characters of a text, in order: the first
// n graphemes are text.left(ends[n - 1]).
QList<qsizetype> graphemeEnds(const QString &text);
