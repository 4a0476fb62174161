#pragma once

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

// The writes a store owes the cloud, made by one pass at a time. A flush
// asks for a pass that starts after it; a pass runs the store's own write
// step, which writes everything pending then and tells whether the cloud
// took all of it. Passes never overlap, so the writes of one item reach
// the cloud in the order they were made, and the flushes asked for while a
// pass runs are served together by the next one. What a pass could not
// write stays pending in the store and is tried again by the next flush.
class WriteQueue : public QObject
{
public:
    using Pass = std::function<QCoro::Task<bool>()>;

    explicit WriteQueue(Pass pass);

    // Completes when a pass that started after the call has finished, with
    // whether that pass wrote everything; false when the queue is gone.
    QCoro::Task<bool> flush();

private:
    QCoro::Task<void> pump();

    Pass m_pass;
    quint64 m_asked = 0;  // flushes asked for
    quint64 m_served = 0; // flushes a finished pass started after
    bool m_lastOk = true;
    bool m_pumping = false;
};
