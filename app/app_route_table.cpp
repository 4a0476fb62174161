// The application's route table: every feature's route map, merged in a
// fixed order and handed to the route registry when the library loads.

#include "core/navigation/app_routes.h"
#include "features/account/account_routes.h"
#include "features/alarm/alarm_routes.h"
#include "features/app_settings/app_settings_routes.h"
#include "features/content/content_routes.h"
#include "features/education/education_routes.h"
#include "features/finder/finder_routes.h"
#include "features/prayer/prayer_calc.h"
#include "features/quran/quran_routes.h"
#include "features/quran_ai/quran_ai_routes.h"
#include "features/tools/tools_routes.h"

namespace {
// Prayer, alarm, Quran, assistant, content, education, tools, finder,
// settings and account maps, in this order.
RouteMap mergedRoutes()
{
    RouteMap merged = prayerRoutes();
    merged.addAll(alarmRoutes());
    merged.addAll(quranRoutes());
    merged.addAll(quranAiRoutes());
    merged.addAll(contentRoutes());
    merged.addAll(educationRoutes());
    merged.addAll(toolsRoutes());
    merged.addAll(finderRoutes());
    merged.addAll(appSettingsRoutes());
    merged.addAll(accountRoutes());
    return merged;
}

[[maybe_unused]] const bool registered = (AppRoutes::setTableFactory(&mergedRoutes), true);
} // namespace
