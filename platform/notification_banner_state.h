#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The in-app banner of the desktop notifications, for desktops without a
// notification server: the notification on show (the latest one) and its tap.
class NotificationBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)

public:
    static NotificationBannerState &instance();
    static NotificationBannerState *create(QQmlEngine *, QJSEngine *);

    bool shown() const { return m_id.has_value(); }
    QString title() const { return m_title; }
    QString body() const { return m_body; }

    void show(int id, const QString &title, const QString &body);
    // A click on the banner: hides it and reports the tap.
    Q_INVOKABLE void tap();
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    void tapped(int id);

private:
    NotificationBannerState() = default; // one instance: QML gets it from create()

    std::optional<int> m_id;
    QString m_title;
    QString m_body;
};
