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

    // The address a profile photo is loaded from: http and https, a file
    // the cloud backend itself handed out, or the profile editor's own
    // preview of a picked photo; anything else gives no address.
    Q_INVOKABLE static QUrl photoSource(const QString &url);

    // The folder the profile editor writes a picked photo's preview to (the
    // re-encoded copy shown until the changes are saved); created when
    // missing.
    static QString previewFolder();
};
