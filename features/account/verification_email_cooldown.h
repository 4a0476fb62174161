#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Keeps the verification mail from being sent again within a minute, in
// memory for the life of the process. The clock and the sender can be
// replaced (tests).
class VerificationEmailCooldown
{
public:
    static constexpr int kCooldownSeconds = 60;
    using Now = std::function<QDateTime()>;
    // The error code of the backend, empty on success.
    using Send = std::function<QCoro::Task<QString>()>;

    static Now &now();
    static Send &send();
    // Back to the app clock, the backend sender and nothing sent.
    static void reset();

    static void markSent();
    // Whether the last mail went less than 60 s ago (exactly 60 s is not recent).
    static bool recentlySent();

private:
    static std::optional<QDateTime> &lastSent();
};
