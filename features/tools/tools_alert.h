#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class QQmlComponent;
class QQuickItem;

// The answer channel of one tools alert: the view calls choose with the
// index of the button pressed.
class ToolsAlertReply : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showToolsAlert")
public:
    using QObject::QObject;
    Q_INVOKABLE void choose(int index) { emit chosen(index); }

signals:
    void chosen(int index);
};

// A modal alert over the whole window that closes only through its
// buttons: the title (when not empty), the body (content when given, else
// the message when not empty), one action per button text in order, the
// one at cancelIndex emphasised. A destructive alert (the other button
// destroys something) answers the keyboard's Return with cancel. Yields the
// index of the button pressed; -1 when the context is not in a window or
// the window went away.
QCoro::Task<int> showToolsAlert(QQuickItem *context, QStringList buttons, QString title,
                                std::optional<int> cancelIndex = std::nullopt, QString message = {},
                                QQmlComponent *content = nullptr, bool destructive = false);

// Asks before a list's row goes (the keyboard's Delete on a row): Cancel,
// which Return and Escape answer too, or Delete. True when Delete was chosen.
QCoro::Task<bool> confirmDelete(QQuickItem *context);

// A one-button alert with tr("Ok").
QCoro::Task<void> presentAlert(QQuickItem *context, QString title, QString message);

inline constexpr auto kToolsAlertUrl = "qrc:/qt/qml/Sumavel/features/tools/ToolsAlert.qml";
