/*
 * Judges a request's time by the process-wide clock, so a fake clock decides what is past.
 */
#include "fake_platform.h"

#include "platform/clock.h"

QCoro::Task<bool> FakeLocalNotifications::schedule(NotificationRequest request, QString *error)
{
    // A one-shot time equal to now is refused too; weekly requests skip the check.
    if (!request.weekly && request.fireTime <= Clock::instance().now()) {
        if (error)
            *error = QStringLiteral("Must be a date in the future");
        co_return false;
    }
    pending.removeIf([&](const NotificationRequest &r) { return r.id == request.id; });
    pending.append(request);
    co_return true;
}
