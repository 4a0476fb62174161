#pragma once

#include "account_flow.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// The sign-up screen: validates the form, creates the e-mail account (or
// turns the anonymous user into it, keeping its uid and document), writes
// the user document, mails the verification link and opens the
// verification screen.
class SignupState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordObscured MEMBER m_passwordObscured NOTIFY fieldsChanged)
    Q_PROPERTY(bool confirmationObscured MEMBER m_confirmationObscured NOTIFY fieldsChanged)
    Q_PROPERTY(bool agreed MEMBER m_agreed NOTIFY fieldsChanged)
    Q_PROPERTY(bool signupEnabled READ signupEnabled NOTIFY signupEnabledChanged)

public:
    static constexpr int kFullNameMaxLength = 30;
    static constexpr auto kTermsPath = "/apps/apple/velquor/terms.html";
    static constexpr auto kPrivacyPath = "/apps/apple/velquor/privacy.html";

    explicit SignupState(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);
    bool signupEnabled() const { return m_enabled; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void signup();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void close();

    // The page address on the legal pages' scheme and host.
    static QUrl legalUrl(const char *path);

signals:
    void screenChanged();
    void fieldsChanged();
    void signupEnabledChanged();

private:
    QCoro::Task<void> signupTapped();
    QCoro::Task<void> fail(QString message);
    QCoro::Task<void> handleCredentialAlreadyInUseError();
    void setEnabled(bool enabled);

    QPointer<QQuickItem> m_screen;
    QString m_fullName, m_email, m_password, m_confirmation;
    bool m_passwordObscured = true;
    bool m_confirmationObscured = true;
    bool m_agreed = false;
    bool m_enabled = true;
    AccountFlowRoute m_route;
};
