#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The remote switch that hides the Quran assistant's entry points: the
// stored copy of the remote value "DisableQuranAI" equal to "YES" exactly.
class QuranAISwitch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE static bool isDisabled();
};
