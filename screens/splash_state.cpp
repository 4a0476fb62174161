/*
 * Holds the splash until two conditions are met: the minimum time has passed and the images count
 * as decoded. Either event calls goOn, and whichever comes second replaces the root page.
 * startDecoding arms the cap timer, the view reports each image to imageSettled, and close stops
 * both timers and blocks goOn.
 */
#include "splash_state.h"

#include "home_shell_state.h"
#include "screen_pages.h"

#include "core/navigation/app_routes.h"
#include "core/app_image.h"
#include "core/prefs.h"
#include "services/fir_analytics.h"


SplashState::SplashState(QObject *parent)
    : QObject(parent)
    , m_images(imagesFor(Prefs::instance().isIntroShown()))
{
    FirAnalytics::logEvent(QStringLiteral("splash_page_visit"));
    m_minimum.setSingleShot(true);
    m_minimum.setTimerType(Qt::PreciseTimer); // "at least two seconds"
    m_minimum.setInterval(kMinimumMs);
    connect(&m_minimum, &QTimer::timeout, this, [this] {
        m_minimumOver = true;
        goOn();
    });
    m_minimum.start();
    m_cap.setSingleShot(true);
    m_cap.setInterval(kDecodeCapMs);
    connect(&m_cap, &QTimer::timeout, this, &SplashState::setDecoded);
}

QList<QUrl> SplashState::imagesFor(bool introShown)
{
    // The intro's pictures on a first start, else the home shell's icons.
    QStringList names;
    if (introShown) {
        names = HomeTabsModel::iconNames();
    } else {
        for (const QString &name : AppImage::names()) {
            if (name.startsWith(QLatin1String("Intro")))
                names << name;
        }
    }
    QList<QUrl> urls;
    for (const QString &name : std::as_const(names)) {
        const auto path = AppImage::path(name);
        // Skipped names never reach the view, so m_images.size() is the number of reports
        // imageSettled waits for.
        if (path && path->endsWith(QLatin1String(".png")))
            urls << AppImage::resourceUrl(*path);
    }
    return urls;
}

void SplashState::startDecoding()
{
    if (m_decodingStarted)
        return;
    m_decodingStarted = true;
    // With no images nobody would call imageSettled.
    if (m_images.isEmpty()) {
        setDecoded();
        return;
    }
    m_cap.start();
}

void SplashState::imageSettled()
{
    if (++m_settled >= m_images.size())
        setDecoded();
}

void SplashState::close()
{
    m_done = true;
    m_minimum.stop();
    m_cap.stop();
}

void SplashState::setDecoded()
{
    m_cap.stop();
    // The cap may fire first; images settling afterwards end here.
    if (m_decoded)
        return;
    m_decoded = true;
    emit decodedChanged();
    goOn();
}

void SplashState::goOn()
{
    if (m_done || !m_minimumOver || !m_decoded)
        return;
    // Set before the page check, so a splash that was covered once does not go on later.
    m_done = true;
    if (!AppRoutes::instance().isRootTop(m_page))
        return; // no longer shown
    AppRoutes::instance().replaceRoot(Prefs::instance().isIntroShown() ? ScreenPages::homeShell() : ScreenPages::intro());
}

namespace {
// The logo property is CONSTANT, so setLogo has to run before the view reads it.
QUrl &logoUrl()
{
    static QUrl url(QStringLiteral("qrc:/assets/images/splash_logo.png"));
    return url;
}
} // namespace

QUrl SplashState::logo()
{
    return logoUrl();
}

void SplashState::setLogo(const QUrl &url)
{
    logoUrl() = url;
}
