#pragma once

// The devices of the multi-device sync tests: sync_device processes driven
// over their standard input, one command and one answer line at a time.
#include "fakes/test_support.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

struct SyncDevice
{
    QString name;
    QString dataDir;
    std::unique_ptr<QProcess> process;
    QByteArray buffer;
    bool signedIn = true;
    int downFor = 0; // steps until it is launched again after a kill

    bool running() const { return process && process->state() == QProcess::Running; }

    // Starts the device on its data folder (signing in when it is new) and
    // waits until it has synced.
    bool launch(const QStringList &backendArgs, const QString &email, const QString &password)
    {
        process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        buffer.clear();
        QStringList args = backendArgs;
        args << QStringLiteral("--data") << dataDir << QStringLiteral("--email") << email << QStringLiteral("--password")
             << password;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.info=false"));
        process->setProcessEnvironment(env);
        // SUMAVEL_SYNC_DEVICE_WRAPPER runs each device under a tool
        // (a debugger) whose own lines come before "ready".
        const QStringList wrapper = qEnvironmentVariable("SUMAVEL_SYNC_DEVICE_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (wrapper.isEmpty())
            process->start(QStringLiteral(SYNC_DEVICE), args);
        else
            process->start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(SYNC_DEVICE)} + args);
        if (!process->waitForStarted())
            return false;
        for (QString line = readLine(60000); !line.isEmpty(); line = readLine(60000)) {
            if (line == QLatin1String("ready"))
                return true;
            if (wrapper.isEmpty())
                return false;
        }
        return false;
    }

    // The next line it prints, or "" when it ended or took too long.
    QString readLine(int timeoutMs)
    {
        QString line;
        waitUntil(
            [&] {
                buffer += process->readAllStandardOutput();
                const qsizetype end = buffer.indexOf('\n');
                if (end >= 0) {
                    line = QString::fromUtf8(buffer.left(end));
                    buffer.remove(0, end + 1);
                    return true;
                }
                return process->state() == QProcess::NotRunning;
            },
            timeoutMs);
        return line;
    }

    QString command(const QString &line)
    {
        process->write((line + QLatin1Char('\n')).toUtf8());
        return readLine(60000);
    }

    bool quit()
    {
        if (!running())
            return true;
        process->write("quit\n");
        if (process->waitForFinished(20000))
            return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        process->kill();
        return false;
    }

    // The state in an answer ("ok {...}").
    static QJsonObject stateOf(const QString &reply)
    {
        const qsizetype brace = reply.indexOf(QLatin1Char('{'));
        return brace < 0 ? QJsonObject() : QJsonDocument::fromJson(reply.mid(brace).toUtf8()).object();
    }
};
