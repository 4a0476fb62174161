#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// The password-reset screen: asks the backend to mail a reset link to the
// typed address.
class ForgotPasswordState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)

public:
    explicit ForgotPasswordState(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void start();
    Q_INVOKABLE void submit();

signals:
    void screenChanged();
    void emailChanged();

private:
    QCoro::Task<void> continueTapped();

    QPointer<QQuickItem> m_screen;
    QString m_email;
};
