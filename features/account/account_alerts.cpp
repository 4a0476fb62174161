/*
 * Shows alert dialogs over a window and lets the caller await the answer. Each public function
 * packs its texts into a property map; run() creates the dialog from it, hands it a ScreenResult
 * under "completion", waits for that to complete and then disposes of both. The answer travels
 * back as a QVariant. The functions that return one accept only the type they expect, so a dialog
 * closed without an answer reads as false or nothing.
 */
#include "account_alerts.h"

#include "core/l10n.h"
#include "core/screen_result.h"
#include "base/signal_wait.h"
#include "core/window_overlay.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

namespace {
using namespace std::chrono_literals;

// Shows the dialog and waits for the value it closes with (invalid when it
// could not be shown or went without an answer).
QCoro::Task<QVariant> run(QQuickItem *context, QVariantMap properties)
{
    // Either object can be destroyed while the coroutine is suspended, so both are held by
    // QPointer and checked again after the wait.
    QPointer<ScreenResult> result = new ScreenResult;
    properties.insert(QStringLiteral("completion"), QVariant::fromValue<QObject *>(result.data()));
    QPointer<QQuickItem> dialog = createWindowOverlay(context, QString::fromLatin1(AccountAlerts::kDialogUrl), properties,
                                             "AccountAlerts");
    if (!dialog) {
        delete result.data();
        co_return QVariant();
    }
    // The dialog going away without an answer counts as closed.
    QObject::connect(dialog.data(), &QObject::destroyed, result.data(), [result] {
        if (result)
            result->complete();
    });
    SignalWait<QVariant> wait(result.data(), &ScreenResult::completed, -1ms);
    const std::optional<QVariant> value = co_await wait;
    // Deleted later, not at once, because the coroutine may be resuming inside a signal of this
    // very object.
    if (result)
        result->deleteLater();
    if (dialog)
        dialog->deleteLater();
    co_return value.value_or(QVariant());
}
} // namespace

namespace AccountAlerts {

// The texts are taken by value so that the coroutine's frame owns them while the dialog is open,
// even when the caller's strings are gone.
QCoro::Task<void> showOkAlert(QQuickItem *context, QString message, QString title)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("okLabel"), L10n::instance().tr(QStringLiteral("OK")));
    co_await run(context, properties);
}

QCoro::Task<bool> showConfirmAlert(QQuickItem *context, QString confirmLabel, QString message, QString title,
                                   bool destructive, QString cancelLabel)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("okLabel"), confirmLabel);
    properties.insert(QStringLiteral("cancelLabel"),
                      cancelLabel.isEmpty() ? L10n::instance().tr(QStringLiteral("Cancel")) : cancelLabel);
    properties.insert(QStringLiteral("destructive"), destructive);
    const QVariant answer = co_await run(context, properties);
    // A QVariant holding some other type could also convert to true, so the type is checked first;
    // an invalid one gives false.
    co_return answer.metaType().id() == QMetaType::Bool && answer.toBool();
}

QCoro::Task<std::optional<QString>> showTextFieldAlert(QQuickItem *context, QString cancelLabel, QString message,
                                                       QString okLabel, QString title, TextFieldOptions options)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("okLabel"), okLabel);
    properties.insert(QStringLiteral("cancelLabel"), cancelLabel);
    properties.insert(QStringLiteral("hasField"), true);
    properties.insert(QStringLiteral("fieldText"), options.initial);
    properties.insert(QStringLiteral("placeholder"), options.placeholder);
    properties.insert(QStringLiteral("requireText"), options.requireText);
    const QVariant answer = co_await run(context, properties);
    // Keeps an accepted empty text apart from no answer: the first returns an empty string, the
    // second nullopt.
    if (answer.metaType().id() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace AccountAlerts
