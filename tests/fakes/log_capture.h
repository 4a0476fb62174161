#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every log line written while it lives (and still passes them on
// to the previous handler), so a test can check what was and was not logged.
class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { s_current = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    // The logging category of each line, in the same order.
    const QStringList &categories() const { return m_categories; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current) {
            s_current->m_lines.append(message);
            s_current->m_categories.append(QString::fromLatin1(context.category ? context.category : ""));
            if (s_current->m_previous)
                s_current->m_previous(type, context, message);
        }
    }

    QtMessageHandler m_previous;
    QStringList m_lines;
    QStringList m_categories;
    static inline LogCapture *s_current = nullptr;
};
