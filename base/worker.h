#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs work that would hold the UI thread for more than a frame (key
// stretching, drawing a document) on a thread of the global pool, and hands
// its result back as a future, which a coroutine awaits (QCoro's
// qcorofuture.h): it resumes on its own thread through the event loop, so
// the screen keeps drawing meanwhile.
//
//     const QByteArray hash = co_await Worker::run([password, salt] { return derive(password, salt); });
//     if (!alive)            // the object may have gone while the work ran
//         co_return ...;
//
// The work owns what it uses (capture by value): it runs to its end even
// when nobody waits for the result any more. An exception it throws is
// rethrown where the future is awaited.
namespace Worker {

template <typename Work>
auto run(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace Worker
