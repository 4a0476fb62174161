#include "app_root.h"

#include "core/device.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "screens/screen_pages.h"

#include <QQmlEngine>

AppRoot &AppRoot::instance()
{
    static AppRoot *root = new AppRoot;
    return *root;
}

AppRoot *AppRoot::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

AppRoot::AppRoot()
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &AppRoot::rootKeyChanged);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &AppRoot::rootKeyChanged);
}

QString AppRoot::rootKey() const
{
    return L10n::instance().currentCode() + QLatin1Char('-') + Prefs::instance().themeColorName();
}

bool AppRoot::isRTL() const
{
    return L10n::instance().isRTL();
}

void AppRoot::setHomeShown(bool shown)
{
    if (m_homeShown == shown)
        return;
    m_homeShown = shown;
    emit homeShownChanged();
}

QVariantMap AppRoot::homePage() const
{
    return (m_homeShown ? ScreenPages::homeShell() : ScreenPages::splash()).toMap();
}

namespace {
int g_allowed = AppOrientation::PortraitUp;
}

void AppOrientation::allowPortraitOnly()
{
    g_allowed = PortraitUp;
}

void AppOrientation::restore(bool splitView)
{
    g_allowed = splitView ? (PortraitUp | LandscapeLeft | LandscapeRight) : PortraitUp;
}

int AppOrientation::allowed()
{
    return g_allowed;
}

namespace {
std::optional<bool> g_lastSplitView;
}

void OrientationPolicy::screenSizeChanged(const QSizeF &size)
{
    const bool splitView = Device::isDuoOpen(size);
    if (g_lastSplitView == splitView)
        return;
    g_lastSplitView = splitView;
    AppOrientation::restore(splitView);
}

std::optional<bool> OrientationPolicy::lastSplitView()
{
    return g_lastSplitView;
}

void OrientationPolicy::reset()
{
    g_lastSplitView.reset();
    AppOrientation::allowPortraitOnly();
}
