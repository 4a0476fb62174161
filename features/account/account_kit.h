#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the account views ask of C++ beyond their screens' states; each
// view makes its own.
class AccountKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AccountKit(QObject *parent = nullptr) : QObject(parent) {}

    // The address a profile photo is loaded from: http and https, or a file
    // the cloud backend itself handed out; anything else gives no address.
    Q_INVOKABLE static QUrl photoSource(const QString &url);
};
