/*
 * Defines the logging categories and a message handler that relabels their lines before passing
 * them to the handler installed earlier.
 */
#include "log_categories.h"

Q_LOGGING_CATEGORY(lcApp, "sumavel.app")
Q_LOGGING_CATEGORY(lcUi, "sumavel.ui")
Q_LOGGING_CATEGORY(lcData, "sumavel.data")
Q_LOGGING_CATEGORY(lcPrayer, "sumavel.prayer")
Q_LOGGING_CATEGORY(lcPlaces, "sumavel.places")
Q_LOGGING_CATEGORY(lcCloud, "sumavel.cloud")
Q_LOGGING_CATEGORY(lcNotifications, "sumavel.notifications")
Q_LOGGING_CATEGORY(lcQuran, "sumavel.quran")
Q_LOGGING_CATEGORY(lcContent, "sumavel.content")
Q_LOGGING_CATEGORY(lcTools, "sumavel.tools")
Q_LOGGING_CATEGORY(lcSettings, "sumavel.settings")
Q_LOGGING_CATEGORY(lcPlatform, "sumavel.platform")
Q_LOGGING_CATEGORY(lcHost, "sumavel.host")
Q_LOGGING_CATEGORY(lcWidget, "sumavel.widget")
Q_LOGGING_CATEGORY(lcWatch, "sumavel.watch")

namespace {
QtMessageHandler g_nextHandler = nullptr;

void plainHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrncmp(context.category, "sumavel.", 8) == 0) {
        // Qt's default pattern leaves out a category named "default". The logging rules have been
        // applied by now, so relabelling does not affect which lines are silenced.
        QMessageLogContext plain(context.file, context.line, context.function, "default");
        g_nextHandler(type, plain, message);
        return;
    }
    g_nextHandler(type, context, message);
}
} // namespace

void keepLogLinesPlain()
{
    // The g_nextHandler test makes a second call do nothing; otherwise plainHandler would be
    // stored as its own successor and call itself without end.
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN") || g_nextHandler)
        return;
    g_nextHandler = qInstallMessageHandler(plainHandler);
    if (!g_nextHandler)
        qInstallMessageHandler(nullptr); // no handler to pass lines on to: Qt's own stays
}
