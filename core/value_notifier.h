#pragma once

#include <QObject>
#include <optional>

// The signal half of a value notifier (moc needs a non-template class).
class ValueNotifierBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The value was set to something new; listeners read it with value().
    void changed();
};

// A process-wide holder of one optional value. Setting a value tells the
// listeners (in the order they connected); setting nothing when nothing is
// held tells nobody. Each new value counts as a change, even when equal to
// the previous one: a second tap on the same notification is a new event.
template <typename T>
class ValueNotifier : public ValueNotifierBase
{
public:
    using ValueNotifierBase::ValueNotifierBase;

    const std::optional<T> &value() const { return m_value; }
    void setValue(std::optional<T> value)
    {
        if (!value && !m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }
    // Returns the value and resets the holder to nothing (without telling).
    std::optional<T> take()
    {
        std::optional<T> taken = std::move(m_value);
        m_value.reset();
        return taken;
    }

private:
    std::optional<T> m_value;
};
