/*
 * Offers the test accounts as an action sheet and hands the picked e-mail back to the desktop
 * identity provider. install registers choose as the provider's chooser. choose builds the sheet's
 * entries in the QML engine of the navigator's root, suspends until the sheet's result completes,
 * then reads what pick stored in a temporary AccountChooser.
 */
#include "account_chooser.h"

#include "core/navigation/navigator.h"
#include "core/screen_result.h"
#include "base/signal_wait.h"
#include "platform/identity_provider.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <qcoro/qcorotimer.h>

void AccountChooser::install() { DesktopIdentityProvider::setChooser(&AccountChooser::choose); }

QCoro::Task<std::optional<QString>> AccountChooser::choose(QString providerId, QStringList emails)
{
    using namespace std::chrono_literals;
    QQuickItem *root = Navigator::instance().rootStack();
    QJSEngine *engine = root ? qjsEngine(root) : nullptr;
    if (!engine)
        co_return std::nullopt;
    QPointer<AccountChooser> chooser = new AccountChooser;
    // With C++ ownership the JavaScript garbage collector leaves the object alone; deleteLater
    // below frees it.
    QQmlEngine::setObjectOwnership(chooser.data(), QQmlEngine::CppOwnership);
    const QJSValue target = engine->newQObject(chooser.data());
    // The function binds each e-mail in a closure of its own, so an entry is a pair of label and
    // action that picks just that address.
    const QJSValue entry = engine->evaluate(QStringLiteral("(function (c, e) { return [e, function () { c.pick(e) }] })"));
    QJSValue actions = engine->newArray(quint32(emails.size()));
    for (int i = 0; i < emails.size(); ++i)
        actions.setProperty(quint32(i), entry.call({target, QJSValue(emails.at(i))}));
    QJSValue options = engine->newObject();
    options.setProperty(QStringLiteral("title"), providerId == QLatin1String(IdentityProvider::kApple)
                                                     ? QStringLiteral("Sign in with Apple")
                                                     : QStringLiteral("Choose an account"));
    options.setProperty(QStringLiteral("cancel"), QStringLiteral("Cancel"));
    ScreenResult *closed = Navigator::instance().showActionSheet(root, actions, options);
    if (closed) {
        SignalWait<QVariant> wait(closed, &ScreenResult::completed, -1ms);
        // Asked after the wait is set up: a sheet that has already closed must not suspend the
        // coroutine on a signal that has passed.
        if (!closed->done())
            co_await wait;
    }
    co_await QCoro::sleepFor(0ms); // the chosen entry's action runs after the sheet closes
    std::optional<QString> choice = chooser ? chooser->m_choice : std::nullopt;
    if (chooser)
        chooser->deleteLater();
    co_return choice;
}
