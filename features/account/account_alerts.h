#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QQuickItem;

// The account screens' alert dialogs, each completing when it has closed.
// Over the window of the context item; without a window they complete at
// once with the "closed" answer (nothing, false).
namespace AccountAlerts {
inline constexpr auto kDialogUrl = "qrc:/qt/qml/Sumavel/features/account/AccountAlert.qml";

// Title and message with one "OK" button.
QCoro::Task<void> showOkAlert(QQuickItem *context, QString message, QString title);
// "Cancel" (false) and the confirm label (true, red when destructive);
// closed another way: false.
QCoro::Task<bool> showConfirmAlert(QQuickItem *context, QString confirmLabel, QString message, QString title,
                                   bool destructive = false, QString cancelLabel = {});
struct TextFieldOptions
{
    QString initial;
    QString placeholder;
    bool requireText = false; // OK disabled while the trimmed text is empty
};
// A one-line text field under the message; OK gives the text untrimmed,
// cancel gives nothing.
QCoro::Task<std::optional<QString>> showTextFieldAlert(QQuickItem *context, QString cancelLabel, QString message,
                                                       QString okLabel, QString title, TextFieldOptions options = {});
} // namespace AccountAlerts
