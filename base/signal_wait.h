#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>
#include <utility>

// Waits in a coroutine for one emission of a signal, for a limited time.
//
//     SignalWait<bool> answer(&lookup, &HostLookup::finished, 2s);
//     lookup.start(host);
//     const std::optional<bool> reachable = co_await answer;
//
// The wait is an object in the waiting coroutine's frame and is the context
// of everything that may wake it: the signal and its timer are connected
// directly, the first of them settles the outcome (later ones are ignored)
// and the coroutine is resumed from the event loop by an event posted to
// the wait itself. When the frame goes, the wait goes with its connections,
// its timer and that event, so nothing can reach the freed frame: not a
// signal queued before the time-out, nor a time-out due in the same pass
// as the signal.
//
// The sender may outlive the wait; a sender destroyed while waited on
// settles it without a value.
class SignalWaitBase : public QObject
{
public:
    ~SignalWaitBase() override = default;

    bool settled() const { return m_settled; }
    bool arrived() const { return m_arrived; }

protected:
    // A negative time-out waits without limit.
    SignalWaitBase(const QObject *sender, std::chrono::milliseconds timeout)
    {
        if (!sender) {
            m_settled = true;
            return;
        }
        m_destroyed = connect(sender, &QObject::destroyed, this, [this] { settle(false); });
        if (timeout.count() >= 0) {
            m_timer.setSingleShot(true);
            m_timer.setInterval(timeout);
            connect(&m_timer, &QTimer::timeout, this, [this] { settle(false); });
            m_timer.start();
        }
    }

    // The first call decides; a waiting coroutine resumes on the next pass
    // of the event loop (never inside the sender's emission).
    bool settle(bool arrived)
    {
        if (m_settled)
            return false;
        m_settled = true;
        m_arrived = arrived;
        m_timer.stop();
        disconnect(m_signal);
        disconnect(m_destroyed);
        if (m_waiting)
            QMetaObject::invokeMethod(
                this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
        return true;
    }

    // What co_await works with: a handle on the wait, which stays where it
    // is (a QObject is not copied or moved).
    template <typename Wait>
    struct Awaiter
    {
        Wait *wait;
        bool await_ready() const noexcept { return wait->m_settled; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
        auto await_resume() const { return wait->result(); }
    };

    QMetaObject::Connection m_signal;

private:
    QMetaObject::Connection m_destroyed;
    QTimer m_timer;
    bool m_settled = false;
    bool m_arrived = false;
    std::coroutine_handle<> m_waiting;
};

// The awaited result is the signal's argument, or nothing on time-out.
template <typename T = void>
class SignalWait : public SignalWaitBase
{
public:
    // The signal's first argument is the result; a private signal's tag
    // (QPrivateSignal) is not an argument.
    template <typename Sender, typename Arg, typename... Rest>
    SignalWait(Sender *sender, void (Sender::*signal)(Arg, Rest...), std::chrono::milliseconds timeout)
        : SignalWaitBase(sender, timeout)
    {
        if (!settled())
            m_signal = connect(sender, signal, this, [this](Arg value) {
                if (!settled())
                    m_value = value;
                settle(true);
            });
    }

    Awaiter<SignalWait> operator co_await() noexcept { return {this}; }
    std::optional<T> result() const { return m_value; }

private:
    std::optional<T> m_value;
};

// For a signal without arguments the awaited result is true when it came.
template <>
class SignalWait<void> : public SignalWaitBase
{
public:
    template <typename Sender, typename... Args>
    SignalWait(Sender *sender, void (Sender::*signal)(Args...), std::chrono::milliseconds timeout)
        : SignalWaitBase(sender, timeout)
    {
        if (!settled())
            m_signal = connect(sender, signal, this, [this] { settle(true); });
    }

    Awaiter<SignalWait> operator co_await() noexcept { return {this}; }
    bool result() const { return arrived(); }
};
