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

QString imageFolder()
{
    return QStringLiteral(":/assets/images/");
}

QUrl image(const QString &path)
{
    return QUrl(QStringLiteral("qrc") + imageFolder() + path + QStringLiteral(".png"));
}

} // namespace ScreenPages
