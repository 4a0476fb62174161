#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// A text in the current language: the same lookup as L10n::tr (current
// table, else English, else the text itself), for texts that are their own
// keys. QML: `Localized.localized("Favorite Verses")`.
class Localized : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Localized *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static QString localized(const QString &text);

private:
    Localized() = default;
};
