#pragma once

#include <QObject>

// Application lifecycle: the app came back to the foreground.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static AppLifecycle &instance();
    static void setInstance(AppLifecycle *lifecycle);

signals:
    void resumed();
};

// Desktop: a window that becomes active again after it was not counts as a
// return to the foreground.
class DesktopAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    DesktopAppLifecycle();

private:
    bool m_wasInactive = false;
};
