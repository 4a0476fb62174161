#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The system mail composer, opened by the host shell ("sumavel/mail") with
// the settings log attached. Never fails towards the caller.
class FeedbackMail
{
public:
    // True when a composer was shown. Without an attachment path the mail
    // goes without one.
    static QCoro::Task<bool> compose(std::optional<QString> attachmentPath, QString body, QString subject);
    // The settings log (Documents/log.txt) when it exists.
    static std::optional<QString> logPath();
    // The host's device model; "ios" when it gives none.
    static QCoro::Task<QString> deviceModel();
};
