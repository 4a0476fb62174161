#include "write_queue.h"

#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

WriteQueue::WriteQueue(Pass pass)
    : m_pass(std::move(pass))
{
}

QCoro::Task<bool> WriteQueue::flush()
{
    const quint64 wanted = ++m_asked;
    if (!m_pumping)
        pump();
    QPointer<WriteQueue> self(this);
    // Polled: a signal awaited here could be delivered after the waiter
    // is gone when two passes end in one turn of the event loop.
    while (self && m_served < wanted)
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    co_return self && m_lastOk;
}

QCoro::Task<void> WriteQueue::pump()
{
    m_pumping = true;
    QPointer<WriteQueue> self(this);
    while (m_served < m_asked) {
        const quint64 upTo = m_asked;
        const bool ok = co_await m_pass();
        if (!self)
            co_return;
        m_served = upTo;
        m_lastOk = ok;
    }
    m_pumping = false;
}
