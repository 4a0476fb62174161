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

// Whether the app is in the background (hidden or suspended by the system),
// for the whole process, whichever lifecycle implementation reports it:
// work that only serves what is on screen (live polling of a hosted
// backend) pauses while it is.
class AppBackground : public QObject
{
    Q_OBJECT
public:
    static AppBackground &instance();
    bool isInBackground() const { return m_inBackground; }
    // Announces a change only.
    void setInBackground(bool inBackground);

signals:
    void changed(bool inBackground);

private:
    bool m_inBackground = false;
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
