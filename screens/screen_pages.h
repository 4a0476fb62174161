#pragma once

#include "app/route_map.h"

#include <QString>
#include <QUrl>

// The pages of the start of the application and the images they use.
namespace ScreenPages {
RoutePage splash();
RoutePage intro();
RoutePage homeShell();
// The URL of an image of the application's assets by its path under
// assets/images without extension ("tabs/tab_today").
QUrl image(const QString &path);
// The resource path of the asset images folder (":/assets/images/").
QString imageFolder();
} // namespace ScreenPages
