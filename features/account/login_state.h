#pragma once

#include "account_flow.h"
#include "account_routes.h"
#include "base/ordered_json.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

struct CloudAuthResult;

// The login screen: e-mail sign-in, Google and Apple sign-in, and the
// completion shared by all three (the user document, the session cache,
// the sync, leaving the screen as its LoginArgs say). An unverified e-mail
// account goes to the verification screen instead.
class LoginState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY argsChanged)
    Q_PROPERTY(bool presented READ presented NOTIFY argsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)

public:
    explicit LoginState(QObject *parent = nullptr);
    ~LoginState() override;

    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);
    QVariant routeArgs() const { return QVariant::fromValue(m_args); }
    void setRouteArgs(const QVariant &args);
    bool presented() const { return m_args.presented; }
    bool obscured() const { return m_obscured; }
    const LoginArgs &args() const { return m_args; }

    Q_INVOKABLE void toggleObscured();
    Q_INVOKABLE void login();
    Q_INVOKABLE void googleSignIn();
    Q_INVOKABLE void appleSignIn();
    Q_INVOKABLE void openSignup();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void close();

    // The alert (title, message) for an authentication error code.
    static QPair<QString, QString> loginAuthErrorAlert(const QString &code);
    // A Google photo address asking for 320 pixels: a trailing "=s<digits>"
    // with an optional "-c" becomes "=s320", else "=s320" is appended.
    static QString googlePhoto320(const QString &url);

    // The completion steps (also used by the provider sign-ins).
    QCoro::Task<void> checkAndUpdateUserDocument(QString uid, QString email, QString loginType,
                                                 std::optional<OrderedJsonObject> profile);

signals:
    void screenChanged();
    void argsChanged();
    void emailChanged();
    void passwordChanged();
    void obscuredChanged();

private:
    QCoro::Task<void> loginTapped();
    QCoro::Task<void> googleSignInTapped();
    QCoro::Task<void> appleSignInTapped();
    QCoro::Task<void> processAppleSignIn(CloudAuthResult result);
    QCoro::Task<void> appleNamePrompt(QString uid, QString email, QString displayName, bool hasDisplayName,
                                      QString photo);
    QCoro::Task<QString> promptForAppleDisplayName(QString defaultName);
    QCoro::Task<void> createAccount(QVariantMap document, QString uid);
    QCoro::Task<void> addFullname(QVariantMap document, QString uid);
    QCoro::Task<void> fetchUserProfile(QString uid, QVariantMap document);
    void navigateAfterLogin();
    void navigateToEmailVerification(const QString &email);
    QCoro::Task<void> showAlert(QString message, QString title = {});

    QPointer<QQuickItem> m_screen;
    LoginArgs m_args;
    QString m_email;
    QString m_password;
    bool m_obscured = true;
    AccountFlowRoute m_route;
};
