#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Device classes from the size of the screen (or window) in logical
// points: a tablet has a shortest side of at least 640; a tablet below 744
// is in split view or a small window.
class Device : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal kPadMinSide = 640;
    static constexpr qreal kFullPadMinSide = 744;

    Q_INVOKABLE static bool isPad(QSizeF screen);
    Q_INVOKABLE static bool isDuoOpen(QSizeF screen);
    Q_INVOKABLE static bool isDuoLandscape(QSizeF screen);
};
