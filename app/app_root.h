#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <optional>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// State of the root application: the key whose change rebuilds the whole
// screen tree (language and theme), the writing direction, and whether the
// home shell has been shown in this process (a rebuild then lands there
// instead of on the splash screen).
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString rootKey READ rootKey NOTIFY rootKeyChanged)
    Q_PROPERTY(bool isRTL READ isRTL NOTIFY rootKeyChanged)
    Q_PROPERTY(bool homeShown READ homeShown WRITE setHomeShown NOTIFY homeShownChanged)
    Q_PROPERTY(QVariantMap homePage READ homePage NOTIFY rootKeyChanged)
    Q_PROPERTY(QUrl splashLogo READ splashLogo CONSTANT)

public:
    static AppRoot &instance();
    static AppRoot *create(QQmlEngine *, QJSEngine *);

    QString rootKey() const;
    bool isRTL() const;
    bool homeShown() const { return m_homeShown; }
    void setHomeShown(bool shown);
    // The page the root shows after a (re)build: the home shell once it has
    // been shown, else the splash screen ({"source", "properties"}).
    QVariantMap homePage() const;
    // The splash logo: the picture start-up decoded ahead of the first
    // frame when there is one, else the asset itself.
    QUrl splashLogo() const { return m_splashLogo; }
    void setSplashLogo(const QUrl &url) { m_splashLogo = url; }

signals:
    void rootKeyChanged();
    void homeShownChanged();

private:
    AppRoot();
    bool m_homeShown = false;
    QUrl m_splashLogo = QUrl(QStringLiteral("qrc:/assets/images/splash_logo.png"));
};

// The orientations the app allows: portrait up only, except while a tablet
// shows the app in split view.
class AppOrientation
{
public:
    enum Orientation { PortraitUp = 1, LandscapeLeft = 2, LandscapeRight = 4 };
    static void allowPortraitOnly();
    static void restore(bool splitView);
    static int allowed();
};

// Re-applies the allowed orientations whenever the split-view state of the
// screen the app is shown on changes (and once for the first size seen).
class OrientationPolicy
{
public:
    static void screenSizeChanged(const QSizeF &size);
    static std::optional<bool> lastSplitView();
    static void reset(); // for tests
};
