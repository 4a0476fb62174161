#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// The profile route's page: shows the login (not signed in), the
// verification (an e-mail account whose address is unverified) or the
// profile, decided once when it opens.
class ProfileEntryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QVariant verificationArgs READ verificationArgs NOTIFY modeChanged)

public:
    explicit ProfileEntryState(QObject *parent = nullptr) : QObject(parent) {}

    QString mode() const { return m_mode; } // "", "login", "verification", "profile"
    QVariant verificationArgs() const { return m_verificationArgs; }

    Q_INVOKABLE void start();

signals:
    void screenChanged();
    void modeChanged();

private:
    QCoro::Task<void> showVerification(QString uid, QString email);
    void setMode(const QString &mode);

    QPointer<QQuickItem> m_screen;
    QString m_mode;
    QVariant m_verificationArgs;
};
