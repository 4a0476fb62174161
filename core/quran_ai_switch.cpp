/*
 * Reads the stored switch; a missing value counts as not disabled.
 */
#include "quran_ai_switch.h"

#include "prefs.h"

bool QuranAISwitch::isDisabled()
{
    return Prefs::instance().getString(QStringLiteral("DisableQuranAI")) == QStringLiteral("YES");
}
