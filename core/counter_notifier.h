#pragma once

#include <QObject>

// A process-wide change notifier: an integer that starts at 0 and grows by
// one per event. Listeners react to the change, not to the value, and run
// in the order they connected (direct connections only).
class CounterNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    using QObject::QObject;

    int value() const { return m_value; }
    void bump()
    {
        ++m_value;
        emit changed(m_value);
    }

signals:
    void changed(int value);

private:
    int m_value = 0;
};
