#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The update page: forced (no way out) when the last check demanded it,
// else optional with "Not now".
class AppUpdateState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(bool force READ force NOTIFY forceChanged)

public:
    using QObject::QObject;

    bool force() const { return m_force; }
    // The page is shown: stores the moment, reads whether it is forced.
    Q_INVOKABLE void open();
    // Opens the store page; the page stays.
    Q_INVOKABLE void updateNow();
    // Closes an optional page.
    Q_INVOKABLE void notNow();

signals:
    void screenChanged();
    void forceChanged();

private:
    QPointer<QQuickItem> m_screen;
    bool m_force = false;
};
