/*
 * Names the QML file behind the splash, the intro and the home shell, so callers need no paths.
 */
#include "screen_pages.h"

namespace ScreenPages {

RoutePage splash()
{
    return RoutePage::of(QStringLiteral("screens/SplashScreen.qml"));
}

RoutePage intro()
{
    return RoutePage::of(QStringLiteral("screens/IntroScreen.qml"));
}

RoutePage homeShell()
{
    return RoutePage::of(QStringLiteral("screens/HomeShell.qml"));
}

} // namespace ScreenPages
