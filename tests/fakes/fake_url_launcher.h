#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A stand-in for xdg-open, first on the PATH while it lives: a script that
// notes each link it is given (one a line), waits `pauseMs` (or, with
// kUntilReleased, until release() is called), notes that it ended and exits
// with `exitCode` (3 is xdg-open's "no application for it"). Without an exit
// code the PATH holds no xdg-open at all.
class FakeUrlLauncher
{
public:
    static constexpr int kUntilReleased = -1;

    explicit FakeUrlLauncher(std::optional<int> exitCode, int pauseMs = 0)
        : m_oldPath(qgetenv("PATH"))
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        if (!exitCode) {
            qputenv("PATH", QFile::encodeName(bin));
            return;
        }
        QFile script(bin + QStringLiteral("/xdg-open"));
        if (script.open(QIODevice::WriteOnly)) {
            const QByteArray dir = QFile::encodeName(m_dir.path());
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + dir + "/links'\n");
            if (pauseMs == kUntilReleased)
                script.write("while [ ! -e '" + dir + "/released' ]; do sleep 0.02; done\n");
            else if (pauseMs > 0)
                script.write("sleep " + QByteArray::number(pauseMs / 1000.0, 'f', 3) + "\n");
            script.write(": > '" + dir + "/ended'\nexit " + QByteArray::number(*exitCode) + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
    }
    ~FakeUrlLauncher() { qputenv("PATH", m_oldPath); }
    FakeUrlLauncher(const FakeUrlLauncher &) = delete;
    FakeUrlLauncher &operator=(const FakeUrlLauncher &) = delete;

    // The links given, as received.
    QStringList links() const
    {
        QFile file(m_dir.filePath(QStringLiteral("links")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether a run of the launcher came to its end.
    bool ended() const { return QFile::exists(m_dir.filePath(QStringLiteral("ended"))); }
    // Lets a launcher waiting for it end.
    void release() { QFile(m_dir.filePath(QStringLiteral("released"))).open(QIODevice::WriteOnly); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
