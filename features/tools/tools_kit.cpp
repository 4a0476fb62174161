/*
 * Small helpers shared by the tools screens: an image lookup, two awaitable wrappers and the
 * tinted theme colours for QML. The colours are computed from Prefs at each read and nothing is
 * cached, so passing on the theme change signal is enough to keep bindings current.
 */
#include "tools_kit.h"

#include "core/network_guard.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "base/signal_wait.h"

#include <QPointer>

#include <QQmlEngine>
#include <algorithm>
#include <array>

QString tasbihTypeImage(int typeIndex)
{
    static const std::array<QString, 5> images{QStringLiteral("Allah\u2019s Name"), QStringLiteral("kalimas"),
                                                QStringLiteral("quran"), QStringLiteral("Durood"),
                                                QStringLiteral("General")};
    return images[size_t(std::clamp(typeIndex, 0, 4))];
}

QCoro::Task<void> untilClosed(QObject *opened)
{
    // The cast gives null for a null pointer or for an object that is no ScreenResult, and both
    // end the wait at once.
    QPointer<ScreenResult> result = qobject_cast<ScreenResult *>(opened);
    if (!result || result->done())
        co_return;
    SignalWait<QVariant> closed(result.data(), &ScreenResult::completed, std::chrono::milliseconds(-1));
    co_await closed;
}

QCoro::Task<bool> isConnectedToNetwork()
{
    co_return co_await NetworkGuard::isOnline();
}

ToolsColors &ToolsColors::instance()
{
    static ToolsColors *colors = new ToolsColors; // lives for the process
    return *colors;
}

ToolsColors *ToolsColors::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the singleton it is handed and delete the process-wide
    // instance along with itself.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ToolsColors::ToolsColors()
{
    connect(&Prefs::instance(), &Prefs::themeColorChanged, this, &ToolsColors::changed);
}

static QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor ToolsColors::lightTheme() { return withAlpha(Prefs::instance().themeColor(), 0.05); }
QColor ToolsColors::borderTheme() { return withAlpha(Prefs::instance().themeColor(), 0.15); }
