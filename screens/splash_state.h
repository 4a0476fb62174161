#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The splash screen's state: shown for at least two seconds while the next
// page's images are decoded into the image cache (three seconds at most),
// then replaced without a transition by the home shell, or by the intro
// while it has never been shown.
class SplashState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QUrl> imagesToDecode READ imagesToDecode CONSTANT)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)
    // The splash page: the state goes on only while it is the top page of
    // the root navigator.
    Q_PROPERTY(QQuickItem *page MEMBER m_page)
    // The logo: the picture start-up decoded ahead of the first frame when
    // there is one, else the asset itself.
    Q_PROPERTY(QUrl logo READ logo CONSTANT)

public:
    static constexpr int kMinimumMs = 2000;
    static constexpr int kDecodeCapMs = 3000;

    explicit SplashState(QObject *parent = nullptr);

    // The intro's pictures on a first start, else the home shell's icons.
    static QList<QUrl> imagesFor(bool introShown);
    QList<QUrl> imagesToDecode() const { return m_images; }
    static QUrl logo();
    // Start-up hands over the decoded logo.
    static void setLogo(const QUrl &url);
    bool decoded() const { return m_decoded; }

    // The splash is on screen: the decoding starts (the view loads
    // imagesToDecode) and counts as finished after the cap at the latest.
    Q_INVOKABLE void startDecoding();
    // One image arrived or failed.
    Q_INVOKABLE void imageSettled();
    // The splash left the screen: nothing more happens.
    Q_INVOKABLE void close();

signals:
    void decodedChanged();

private:
    void setDecoded();
    void goOn();

    QList<QUrl> m_images;
    int m_settled = 0;
    bool m_decodingStarted = false;
    bool m_decoded = false;
    bool m_minimumOver = false;
    bool m_done = false;
    QTimer m_minimum;
    QTimer m_cap;
    QPointer<QQuickItem> m_page;
};
