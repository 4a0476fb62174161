/*
 * Keeps the moment of the last verification mail in a function-local static and measures it
 * against a replaceable clock. The moment is set by markSent() alone, so a caller of send() has to
 * record the mail for the cooldown to begin.
 */
#include "verification_email_cooldown.h"

#include "platform/clock.h"
#include "platform/cloud/cloud.h"

namespace {
QCoro::Task<QString> sendToCurrentUser()
{
    CloudAuth *auth = Cloud::auth();
    if (!auth || !auth->currentUser())
        co_return QString();
    co_return co_await auth->sendEmailVerification();
}
} // namespace

VerificationEmailCooldown::Now &VerificationEmailCooldown::now()
{
    static Now clock = [] { return Clock::instance().now(); };
    return clock;
}

VerificationEmailCooldown::Send &VerificationEmailCooldown::send()
{
    static Send sender = sendToCurrentUser;
    return sender;
}

std::optional<QDateTime> &VerificationEmailCooldown::lastSent()
{
    static std::optional<QDateTime> moment;
    return moment;
}

void VerificationEmailCooldown::reset()
{
    now() = [] { return Clock::instance().now(); };
    send() = sendToCurrentUser;
    lastSent().reset();
}

void VerificationEmailCooldown::markSent() { lastSent() = now()(); }

bool VerificationEmailCooldown::recentlySent()
{
    if (!lastSent())
        return false;
    // 59,999 ms after the mail is still recent, 60,000 ms is not.
    return lastSent()->msecsTo(now()()) < qint64(kCooldownSeconds) * 1000;
}
