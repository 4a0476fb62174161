#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The information page: feedback mail with the settings log, sharing,
// rating, the maker's other applications, the privacy page, the social
// pages and the version line.
class InfoScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)

public:
    enum Social { Facebook, Instagram, Twitter };
    Q_ENUM(Social)

    using QObject::QObject;

    QString versionText() const { return m_versionText; }

    // The page is shown: the visit and the version line.
    Q_INVOKABLE void open();
    Q_INVOKABLE void contactUs() { composeFeedback(); }
    QCoro::Task<void> composeFeedback();
    Q_INVOKABLE void shareApp();
    Q_INVOKABLE void rateApp();
    Q_INVOKABLE void moreApps();
    Q_INVOKABLE void privacy();
    // The network's application when it can be opened, else its web page.
    Q_INVOKABLE void openSocial(int social) { openSocialPage(social); }
    // Static: the page may close while the application is being asked.
    static QCoro::Task<void> openSocialPage(int social);
    Q_INVOKABLE void openWebsite();

    // The feedback mail's body (each line ends with a line break).
    static QString feedbackBody(const QString &version, const QString &osVersion, const QString &model);
    static QString shareText();

signals:
    void screenChanged();
    void versionTextChanged();

private:
    bool shown() const { return m_screen && m_screen->window(); }

    QPointer<QQuickItem> m_screen;
    QString m_versionText;
};
