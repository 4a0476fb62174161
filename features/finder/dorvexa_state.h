#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The state of the partner page ("Live Score"): the address it loads (the
// partner page setting, only when it is an https address) and the progress
// box: dismissed when the page has loaded, the error box when loading fails
// or the address is unusable.
class DorvexaState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)

public:
    explicit DorvexaState(QObject *parent = nullptr) : QObject(parent) {}

    QUrl pageUrl() const { return m_url; }
    // The partner address when it is a valid https address, else empty.
    static QUrl partnerUrl();

    // The page is shown: the visit, then the address (or the error box).
    Q_INVOKABLE void start();
    Q_INVOKABLE void pageFinished();
    Q_INVOKABLE void resourceFailed();

signals:
    void screenChanged();
    void pageUrlChanged();

private:
    QPointer<QQuickItem> m_screen;
    QUrl m_url;
};
