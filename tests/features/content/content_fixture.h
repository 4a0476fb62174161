#pragma once

#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"
#include "features/content/content_common.h"

#include "app/app_root.h"
#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"

#include <QDir>
#include <QFile>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The root application in a phone-sized view over a fresh data folder, and
// a folder of content assets that tests fill (ContentAssets points there
// while it lives).
class ContentFixture
{
public:
    ContentFixture()
    {
        AppDatabase::closeInstance();
        m_data = std::make_unique<TestDataDir>();
        m_analytics = std::make_unique<RecordingAnalytics>();
        m_location = std::make_unique<FakeLocationProvider>(); // no location prompt over the pages
        Prefs::instance().setBool(QStringLiteral("showThemePopup"), true); // no first-run theme sheet over the pages
    }
    ~ContentFixture()
    {
        releaseView(m_view);
        ContentAssets::setRoot({});
        L10n::instance().setLanguage(QStringLiteral("en"));
        m_analytics.reset();
        m_location.reset();
        AppDatabase::closeInstance();
        m_data.reset();
    }

    // Content assets from a fresh folder instead of the shipped ones.
    void useAssetFolder()
    {
        m_assets = std::make_unique<QTemporaryDir>();
        ContentAssets::setRoot(m_assets->path());
    }
    QString assetPath(const QString &relative) const { return m_assets->path() + u'/' + relative; }
    void putAsset(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = assetPath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Opens the route over the home shell (shown on first use); false when
    // its page never shows.
    bool open(AppRoute route, const QString &screenName, const QVariant &args = {})
    {
        if (!m_view) {
            AppRoot::instance().setHomeShown(true);
            m_view = std::make_unique<QQuickView>();
            if (!showRootApp(*m_view).isEmpty() || !waitForShown(m_view->contentItem(), QStringLiteral("homeShell")))
                return false;
        }
        if (!AppRoutes::instance().open(nullptr, route, false, args))
            return false;
        return waitForShown(m_view->contentItem(), screenName) != nullptr;
    }
    // Closes a page and waits until it is gone (its result completes when
    // the page object is destroyed).
    bool close(const QString &screenName)
    {
        QPointer<QQuickItem> item = page(screenName);
        if (!item)
            return false;
        Navigator::instance().closeScreen(item);
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return item.isNull();
        });
    }
    QQuickItem *find(const QString &name) const { return findShown(m_view->contentItem(), name); }
    QQuickItem *page(const QString &screenName) const
    {
        QList<QQuickItem *> found;
        collect(m_view->contentItem(), screenName, &found);
        return found.isEmpty() ? nullptr : found.last();
    }
    template <typename T>
    T *state(const QString &screenName) const
    {
        QQuickItem *item = page(screenName);
        return item ? item->findChild<T *>() : nullptr;
    }
    QString textOf(QQuickItem *below, const QString &name) const
    {
        QQuickItem *item = findItem(below, name);
        return item ? item->property("text").toString() : QString();
    }
    void click(QQuickItem *item) const
    {
        QVERIFY(item);
        // Taps go to what the window has drawn: let it draw a frame first.
        QSignalSpy drawn(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        drawn.wait(1000);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    QQuickView *view() const { return m_view.get(); }
    RecordingAnalytics &analytics() { return *m_analytics; }

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<QTemporaryDir> m_assets;
    std::unique_ptr<QQuickView> m_view;
};
