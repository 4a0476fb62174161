#pragma once

#include "core/navigation/app_route.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

class ScreenResult;

// Shows a page of a route over a screen, from C++.
namespace PopupPresenter {

// The screen is still shown: it exists, is in a window and in the root's tree.
bool isMounted(const QPointer<QQuickItem> &screen);
// Full screen: animated slides up, crossDissolve fades instead.
ScreenResult *presentFullScreen(QQuickItem *context, AppRoute route, bool animated, bool crossDissolve);
// A page sheet, not transparent.
ScreenResult *presentPageSheet(QQuickItem *context, AppRoute route);

} // namespace PopupPresenter
