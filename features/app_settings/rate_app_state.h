#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

// The rating page: five stars; four or five send the user to the store's
// review page, fewer turn the page into a feedback form sent by mail. When
// no mail program takes the feedback, it is saved as a mail in the outbox
// (the host's mail channel, as "Contact Us" does) and the user is told so.
class RateAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(int rating READ rating NOTIFY ratingChanged)
    Q_PROPERTY(bool feedbackMode READ feedbackMode NOTIFY feedbackModeChanged)
    Q_PROPERTY(QString feedbackText MEMBER m_feedbackText NOTIFY feedbackTextChanged)
    // ThemeColor, else Primary_Theme_Color, else "ThemeColor14".
    Q_PROPERTY(QColor buttonColor READ buttonColor CONSTANT)

public:
    static constexpr double kStarRowWidth = 245;

    using QObject::QObject;

    int rating() const { return m_rating; }
    bool feedbackMode() const { return m_feedbackMode; }
    static QColor buttonColor();

    // The page is shown: stores the moment (no automatic pop-up again today).
    Q_INVOKABLE void open();
    // A tap or drag at x from the star row's left edge.
    Q_INVOKABLE void setRatingAt(double x);
    // One star more or less (a screen reader's increase and decrease), 1 to 5.
    Q_INVOKABLE void stepRating(int by);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void maybeLater();
    // Submit in feedback mode: the mail program, else the outbox, else an
    // error alert that keeps the page and its text. A submit while one is
    // under way does nothing.
    QCoro::Task<void> sendFeedback();

    // The stars a position gives: ceil((x + 7.5) / 52) within 1..5.
    static int ratingAt(double x);
    // The feedback mail's body: the text, the app and OS versions, the model.
    static QString feedbackBody(const QString &feedback);
    static QString feedbackSubject();
    // The feedback mail's link: recipient, subject and body, each encoded.
    static QString feedbackMailLink(const QString &feedback);

    // Presents the page every ios_app_rating_open_frequency launches, at
    // most once a day; true when it did.
    static bool showRateAppPopUpIfNeeded(QQuickItem *context);
    // Full screen, cross-fading.
    static void showRateAppPopUp(QQuickItem *context);
    static std::optional<QDateTime> lastRateAlertDate();

signals:
    void screenChanged();
    void ratingChanged();
    void feedbackModeChanged();
    void feedbackTextChanged();

private:
    void close();

    QPointer<QQuickItem> m_screen;
    int m_rating = 5;
    bool m_feedbackMode = false;
    bool m_sending = false;
    QString m_feedbackText;
};
