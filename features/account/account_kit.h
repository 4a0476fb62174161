#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the account views ask of C++ beyond their screens' states.
class AccountKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AccountKit &instance();
    static AccountKit *create(QQmlEngine *, QJSEngine *);

    // The address a profile photo is loaded from: http and https, or a file
    // the cloud backend itself handed out; anything else gives no address.
    Q_INVOKABLE static QUrl photoSource(const QString &url);

private:
    AccountKit() = default;
};
