/*
 * Shows an alert over the window and lets a coroutine wait for the button pressed. showToolsAlert
 * passes a reply object to the overlay, waits for its chosen signal and returns the index in the
 * button list, or -1 without an answer. confirmDelete and presentAlert are fixed forms of it.
 */
#include "tools_alert.h"

#include "core/l10n.h"
#include "base/signal_wait.h"
#include "core/window_overlay.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

QCoro::Task<int> showToolsAlert(QQuickItem *context, QStringList buttons, QString title,
                                std::optional<int> cancelIndex, QString message, QQmlComponent *content,
                                bool destructive)
{
    auto *reply = new ToolsAlertReply;
    QPointer<QQuickItem> alert = createWindowOverlay(context, QString::fromLatin1(kToolsAlertUrl),
                                                     {
                                                         {QStringLiteral("title"), title},
                                                         {QStringLiteral("message"), message},
                                                         {QStringLiteral("buttons"), buttons},
                                                         {QStringLiteral("cancelIndex"), cancelIndex.value_or(-1)},
                                                         {QStringLiteral("content"), QVariant::fromValue(content)},
                                                         {QStringLiteral("reply"), QVariant::fromValue(reply)},
                                                         {QStringLiteral("destructive"), destructive},
                                                     },
                                                     "showToolsAlert");
    if (!alert) {
        // The reply has no parent until the alert exists, so it must be deleted by hand when none
        // was created.
        delete reply;
        co_return -1;
    }
    reply->setParent(alert); // goes with the alert (and its window)
    SignalWait<int> answer(reply, &ToolsAlertReply::chosen, std::chrono::milliseconds(-1));
    const std::optional<int> index = co_await answer;
    // The pointer is null if the alert went away with its window during the wait, and deleting
    // null does nothing.
    delete alert.data();
    co_return index.value_or(-1);
}

QCoro::Task<bool> confirmDelete(QQuickItem *context)
{
    const L10n &l10n = L10n::instance();
    const QStringList buttons{l10n.tr(QStringLiteral("cancel")), l10n.tr(QStringLiteral("delete"))};
    const QString message = l10n.tr(QStringLiteral("Are you sure you want to delete this?"));
    const int answer = co_await showToolsAlert(context, buttons, QString(), 0, message, nullptr, true);
    // Button 1 is delete. Cancel (0) and no answer (-1) both give false, so a failed alert never
    // confirms.
    co_return answer == 1;
}

QCoro::Task<void> presentAlert(QQuickItem *context, QString title, QString message)
{
    const QStringList buttons{L10n::instance().tr(QStringLiteral("Ok"))};
    // There is one button and no cancel index, so the answer is dropped; the wait just lasts until
    // the alert is gone.
    co_await showToolsAlert(context, buttons, title, std::nullopt, message);
}
