#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// What the dashboard gives the marketing pop-up.
struct PromoPopupConfiguration
{
    QString title;
    QString imageURL;
    QString appURL;
    QString buttonText;
    QString buttonColorHex;
    std::function<void()> onTap;
};

// The marketing pop-up: a card rising from below over a dimmed screen, with
// a shrinking title, the campaign image (from PromoImageCache) and one
// button. Dismissed once, by the cover, the close image or the button.
class PromoPopupState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    // The configuration handed over by showPromoPopup.
    Q_PROPERTY(int configurationId READ configurationId WRITE setConfigurationId NOTIFY configurationChanged)
    Q_PROPERTY(QString title READ title NOTIFY configurationChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY configurationChanged)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY configurationChanged)
    Q_PROPERTY(bool showsGetItNow READ showsGetItNow NOTIFY configurationChanged)
    // "grey" (no image), "loading", "image"
    Q_PROPERTY(QString imageState READ imageState NOTIFY imageChanged)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY imageChanged)
    // The controller (0..1) and the two curves drawn from it.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double slide READ slide NOTIFY progressChanged)
    Q_PROPERTY(double dim READ dim NOTIFY progressChanged)
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY dismissedChanged)

public:
    static constexpr int kShowMs = 600;
    static constexpr int kDismissMs = 300;
    static constexpr QRgb kDefaultButton = 0xFFF78247;

    explicit PromoPopupState(QObject *parent = nullptr);
    ~PromoPopupState() override;

    int configurationId() const { return m_configurationId; }
    void setConfigurationId(int id);
    void setConfiguration(const PromoPopupConfiguration &configuration);
    QString title() const { return m_config.title; }
    QString buttonText() const { return m_config.buttonText; }
    QColor buttonColor() const;
    bool showsGetItNow() const { return !m_config.appURL.isEmpty(); }
    QString imageState() const { return m_imageState; }
    QUrl imageSource() const { return m_imageSource; }
    double progress() const { return m_progress; }
    double slide() const { return slideCurve().valueForProgress(m_progress); }
    double dim() const { return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress); }
    bool dismissed() const { return m_dismissed; }

    // After the first frame: the rise, and the image.
    Q_INVOKABLE void start();
    // Once: the reverse animation, then the pop-up closes.
    Q_INVOKABLE void dismiss();
    // The button: the dashboard's action, then dismiss.
    Q_INVOKABLE void tapButton();
    // The picture could not be decoded: the grey fill.
    Q_INVOKABLE void imageFailed();
    // The largest title size from 20 down to 10 in steps of 0.5 at which
    // the text fits one line of the width in bold; 10 when none does.
    Q_INVOKABLE static double titleSize(const QString &text, double width);

    // 1 - e^(-9t) (cos wt + 8.5/w sin wt), w = 12 sqrt(0.4375); exactly 1 at 1.
    static double spring(double t);
    static QEasingCurve slideCurve();
    // "#F78247", "0xF78247", "F7824780" (alpha last); nothing when unreadable.
    static std::optional<QColor> promoColorFromHex(const QString &text);
    // Presents the pop-up over the screen; false when nothing was shown.
    static bool showPromoPopup(QQuickItem *context, const PromoPopupConfiguration &configuration);

signals:
    void screenChanged();
    void configurationChanged();
    void imageChanged();
    void progressChanged();
    void dismissedChanged();
    // The reverse animation ended: the view closes its route.
    void closeRequested();

private:
    void loadImage();

    QPointer<QQuickItem> m_screen;
    int m_configurationId = 0;
    PromoPopupConfiguration m_config;
    QString m_imageState = QStringLiteral("grey");
    QUrl m_imageSource;
    bool m_imageStarted = false;
    double m_progress = 0;
    bool m_dismissed = false;
    QVariantAnimation m_controller;
};
