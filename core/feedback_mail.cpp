/*
 * Opens the mail composer and asks for the device model over one host channel, and looks up the
 * log file that can go with the mail. The lookup and the composing are separate steps: compose
 * sends on whatever path it is given and does not check that the file exists.
 */
#include "feedback_mail.h"
#include "base/log_categories.h"

#include "build_settings.h"
#include "platform/app_directories.h"
#include "platform/host_channels.h"

#include <QDebug>
#include <QFileInfo>

namespace {
const QString kMailChannel = QStringLiteral("sumavel/mail");
} // namespace

QCoro::Task<bool> FeedbackMail::compose(std::optional<QString> attachmentPath, QString body, QString subject)
{
    // Without a path its key is still sent, holding a null value, and the attachment name and type
    // go along regardless.
    const QVariantMap arguments{
        {QStringLiteral("to"), QString::fromUtf8(BuildSettings::feedbackEmail)},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("body"), body},
        {QStringLiteral("attachmentPath"), attachmentPath ? QVariant(*attachmentPath) : QVariant()},
        {QStringLiteral("attachmentName"), QStringLiteral("log.txt")},
        {QStringLiteral("mimeType"), QStringLiteral("text/plain")},
    };
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kMailChannel, QStringLiteral("compose"), arguments);
    if (!reply.ok()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("FeedbackMail.compose: ") + reply.error;
        co_return false;
    }
    if (!reply.value.isValid() || reply.value.isNull())
        co_return false;
    co_return reply.value.toBool();
}

std::optional<QString> FeedbackMail::logPath()
{
    const QString path = AppDirectories::instance().documentsDir() + QStringLiteral("/log.txt");
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QCoro::Task<QString> FeedbackMail::deviceModel()
{
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kMailChannel, QStringLiteral("deviceModel"));
    // Only a real string counts: a number, which toString would turn into text, ends in the
    // fallback just as a failed call does.
    const QString model = reply.ok() && reply.value.typeId() == QMetaType::QString ? reply.value.toString() : QString();
    co_return model.isEmpty() ? QStringLiteral("ios") : model;
}
