/*
 * Tells QML when the screen tree must be rebuilt and which page a rebuild starts on. Language and
 * theme changes both end in rootKeyChanged, while the home-shown state lives in AppRoutes and is
 * only forwarded here. A process-wide launch flag puts the home shell first until AppRoutes
 * reports it shown.
 */
#include "app_root.h"

#include "core/navigation/app_routes.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "screens/screen_pages.h"

#include <QQmlEngine>

namespace {
bool g_startOnHomeShell = false;
} // namespace

void AppRoot::startOnHomeShell()
{
    g_startOnHomeShell = true;
}

bool AppRoot::startsOnHomeShell()
{
    return g_startOnHomeShell;
}

AppRoot &AppRoot::instance()
{
    static AppRoot *root = new AppRoot;
    return *root;
}

AppRoot *AppRoot::create(QQmlEngine *, QJSEngine *)
{
    // The engine would otherwise own the object returned here, although C++ code shares it through
    // instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

AppRoot::AppRoot()
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &AppRoot::rootKeyChanged);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &AppRoot::rootKeyChanged);
    connect(&AppRoutes::instance(), &AppRoutes::homeShownChanged, this, &AppRoot::homeShownChanged);
    // Once the home shell is up, the home-shown flag says where a rebuild lands.
    connect(&AppRoutes::instance(), &AppRoutes::homeShownChanged, this, [] {
        if (AppRoutes::instance().homeShown())
            g_startOnHomeShell = false;
    });
}

QString AppRoot::rootKey() const
{
    return L10n::instance().currentCode() + QLatin1Char('-') + Prefs::instance().themeColorName();
}

bool AppRoot::isRTL() const
{
    return L10n::instance().isRTL();
}

bool AppRoot::homeShown() const
{
    return AppRoutes::instance().homeShown();
}

void AppRoot::setHomeShown(bool shown)
{
    AppRoutes::instance().setHomeShown(shown);
}

QVariantMap AppRoot::homePage() const
{
    // Its property notifies with rootKeyChanged, so showing the home shell does not by itself make
    // QML read the page again.
    return (homeShown() || g_startOnHomeShell ? ScreenPages::homeShell() : ScreenPages::splash()).toMap();
}
