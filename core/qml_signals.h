#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Lets a component tell whether its user connected a handler to one of its
// signals (`onBack: ...`), so it can fall back to a default action otherwise.
class QmlSignals : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static QmlSignals *create(QQmlEngine *, QJSEngine *) { return new QmlSignals; }

    // Whether anything (a QML handler or a connection) listens to the
    // signal `name` (without arguments list) of the object.
    Q_INVOKABLE static bool hasHandler(QObject *object, const QString &name);

private:
    QmlSignals() = default;
};
