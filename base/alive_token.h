#pragma once

#include <memory>
#include <utility>

// Whether an object still exists, asked by work that can outlive it.
//
// The rule: no code runs on for an object that is gone. A member coroutine
// suspends at every co_await and may resume after its object was deleted (a
// screen closed during a network call, a store deleted during a query); a
// posted call (QTimer::singleShot, QMetaObject::invokeMethod) may run after
// it. Either one then reads freed memory, which shows only under load.
// So:
//   - a member coroutine takes a watch before its first co_await and checks
//     it after every co_await, before it touches a member, calls a member
//     function or emits a signal; when the object is gone it returns a
//     neutral value at once;
//   - a member coroutine that awaits another member coroutine checks after
//     that await too (the callee may have returned because the object went);
//   - a posted call or a connection to a lambda always names a context
//     object that dies with the state the lambda uses (usually `this`);
//   - where the object owns the request itself (a reply, a timer, a child
//     process), it aborts or deletes it in its destructor instead.
// A QObject may use QPointer<Self>(this) as its watch; QPointer is cleared
// only once ~QObject runs, after the members are gone, so a class whose
// members' teardown can resume a waiter (a reply or a signal awaited on a
// member) uses this token, declared as its last member so that it ends
// first, or calls end() first thing in its destructor. A class that is not a
// QObject uses this token.
//
//     QCoro::Task<QString> Store::load()
//     {
//         const AliveToken::Watch alive = m_alive.watch();
//         const HttpResponse response = co_await HttpClient::instance().send(request());
//         if (!alive)
//             co_return QStringLiteral("cancelled");
//         m_cache = response.body; // the store still exists
//         ...
//     }
class AliveToken
{
public:
    class Watch
    {
    public:
        Watch() = default;
        bool alive() const noexcept { return !m_flag.expired(); }
        explicit operator bool() const noexcept { return alive(); }

    private:
        friend class AliveToken;
        explicit Watch(std::weak_ptr<const char> flag) : m_flag(std::move(flag)) {}
        std::weak_ptr<const char> m_flag;
    };

    AliveToken() = default;
    // A copied owner is a new object with a life of its own.
    AliveToken(const AliveToken &) : AliveToken() {}
    AliveToken &operator=(const AliveToken &) { return *this; }
    ~AliveToken() = default;

    Watch watch() const { return Watch(m_flag); }
    // Ends the life early (first thing in a destructor); every watch then
    // reports the object gone.
    void end() noexcept { m_flag.reset(); }

private:
    std::shared_ptr<const char> m_flag = std::make_shared<const char>('\0');
};
