#pragma once

#include "core/navigation/route_map.h"


// The pages of the start of the application.
namespace ScreenPages {
RoutePage splash();
RoutePage intro();
RoutePage homeShell();
} // namespace ScreenPages
