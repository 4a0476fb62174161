/*
 * Turns a route into a page and hands it to the navigator, either full screen or as a page sheet.
 * Both public functions only choose the options and a flag, then go through present, which needs
 * the context's QML engine to convert the option and property maps into script values.
 */
#include "popup_presenter.h"
#include "base/log_categories.h"

#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"

#include <QDebug>
#include <QQmlEngine>

namespace PopupPresenter {

bool isMounted(const QPointer<QQuickItem> &screen)
{
    // The null test comes first: a QPointer clears itself when its item is destroyed, and window()
    // must not be called on null.
    return screen && screen->window() && AppRoutes::instance().isInRoot(screen);
}

namespace {
ScreenResult *present(QQuickItem *context, AppRoute route, const QVariantMap &options, bool pageSheet)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    // Covers a null context and an item without an engine alike, so callers must expect nullptr.
    if (!engine) {
        qCWarning(lcSettings).noquote() << "PopupPresenter: no page to present" << appRouteName(route) << "on";
        return nullptr;
    }
    const RoutePage page = AppRoutes::build(route);
    const QJSValue screen(page.source().toString());
    if (pageSheet)
        return Navigator::instance().presentPageSheet(context, screen, engine->toScriptValue(options),
                                                      engine->toScriptValue(page.properties));
    return Navigator::instance().presentFullScreen(context, screen, engine->toScriptValue(options),
                                                   engine->toScriptValue(page.properties));
}
} // namespace

ScreenResult *presentFullScreen(QQuickItem *context, AppRoute route, bool animated, bool crossDissolve)
{
    return present(context, route,
                   {{QStringLiteral("animated"), animated}, {QStringLiteral("crossDissolve"), crossDissolve}}, false);
}

ScreenResult *presentPageSheet(QQuickItem *context, AppRoute route)
{
    return present(context, route, {{QStringLiteral("transparent"), false}}, true);
}

} // namespace PopupPresenter
