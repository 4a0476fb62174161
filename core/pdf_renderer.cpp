/*
 * Asks the host shell over a method channel for a PDF's page count or the image of one page, and
 * turns the reply into a plain value. Both coroutines go the same way: pack the arguments, suspend
 * until the reply comes, then sort out an error, a null reply and an unusable value.
 */
#include "pdf_renderer.h"
#include "base/log_categories.h"

#include "platform/host_channels.h"

#include <QDebug>

namespace {
const QString kPdfChannel = QStringLiteral("sumavel/pdf");
bool isNull(const QVariant &value) { return !value.isValid() || value.isNull(); }
} // namespace

// The path is taken by value so that the coroutine frame holds its own copy across the suspension;
// a reference could outlive the caller's string.
QCoro::Task<int> PdfRenderer::pageCount(QString path)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kPdfChannel, QStringLiteral("pageCount"),
                                                                              arguments);
    if (!reply.ok()) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PdfRenderer.pageCount: ") + reply.error;
        co_return 0;
    }
    if (isNull(reply.value))
        co_return 0;
    bool ok = false;
    const int count = reply.value.toInt(&ok);
    // A reply of -1 or of text that is no number is logged and gives 0, while a null reply gives 0
    // without a log line.
    if (!ok || count < 0) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PdfRenderer.pageCount: not a page count: ") + reply.value.toString();
        co_return 0;
    }
    co_return count;
}

QCoro::Task<std::optional<QByteArray>> PdfRenderer::renderPage(QString path, int index, int width)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    arguments.insert(QStringLiteral("index"), index);
    arguments.insert(QStringLiteral("width"), width);
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kPdfChannel, QStringLiteral("renderPage"),
                                                                              arguments);
    if (!reply.ok()) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PdfRenderer.renderPage: ") + reply.error;
        co_return std::nullopt;
    }
    if (isNull(reply.value))
        co_return std::nullopt;
    const QByteArray bytes = reply.value.toByteArray();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}
