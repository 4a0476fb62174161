#pragma once

#include "account_flow.h"
#include "account_routes.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// The verification screen: polls the backend every 3 s until the address is
// verified, then activates the user document, fills the session and shows
// the profile; offers a manual check and a resend within the cooldown.
class EmailVerificationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY argsChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY argsChanged)

public:
    static constexpr int kPollIntervalMs = 3000;

    explicit EmailVerificationState(QObject *parent = nullptr);

    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);
    QVariant routeArgs() const { return QVariant::fromValue(m_args); }
    void setRouteArgs(const QVariant &args);
    QString userEmail() const { return m_args.userEmail; }
    bool polling() const { return m_timer.isActive(); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();

signals:
    void screenChanged();
    void argsChanged();

private:
    QCoro::Task<void> checkEmailVerification(bool manual);
    QCoro::Task<void> handleVerifiedEmail(QString uid);
    QCoro::Task<void> completeSignup(QString uid);
    QCoro::Task<void> resendVerificationTapped();
    QCoro::Task<void> showAlert(QString message);

    QPointer<QQuickItem> m_screen;
    EmailVerificationArgs m_args;
    QTimer m_timer;
    AccountFlowRoute m_route;
};
