/*
 * Finds the installed emulator programs, starts one as a child process on a free local port and
 * waits until that port accepts connections. Both start methods first check the opt-out variable
 * and the needed tools, then pick a port and a temporary folder and hand over to launch(). Every
 * failure returns false and leaves its cause in m_reason, which tests can show when they skip. The
 * emulator runs under a shell in its own process group, and stop(), also called by the destructor,
 * signals that whole group.
 */
#include "cloud_emulators.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Part of both the cache path and the skip message, so it has to match the folder name that the
// setup script installs into.
const char kFirebaseToolsVersion[] = "15.37.0";

// A completed TCP connection is taken as a sign that the emulator is up; no request is sent. Each
// try blocks for at most 200 ms.
bool portAnswers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(200);
}
} // namespace

CloudEmulator::~CloudEmulator() { stop(); }

int CloudEmulator::freePort()
{
    QTcpServer server;
    // Port 0 asks the system for an unused port. The server is closed again so that the emulator
    // can bind that port itself. A result of 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

QString CloudEmulator::firestoreEmulatorPath()
{
    // A program on the PATH wins over the fixed SDK location. An empty result means that neither
    // was found.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("cloud_firestore_emulator"));
    if (!onPath.isEmpty())
        return onPath;
    const QString sdk = QStringLiteral("/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator");
    return QFileInfo(sdk).isExecutable() ? sdk : QString();
}

QString CloudEmulator::firebaseToolsPath()
{
    const QString given = qEnvironmentVariable("SUMAVEL_FIREBASE_TOOLS");
    // A path given in the environment is final: if it is not executable the result is empty, with
    // no fallback to the cached copy.
    if (!given.isEmpty())
        return QFileInfo(given).isExecutable() ? given : QString();
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    const QString path = cache + QStringLiteral("/sumavel/firebase-tools-") + QLatin1String(kFirebaseToolsVersion)
                         + QStringLiteral("/node_modules/.bin/firebase");
    return QFileInfo(path).isExecutable() ? path : QString();
}

QString CloudEmulator::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

bool CloudEmulator::hidden()
{
    if (qEnvironmentVariableIsEmpty("SUMAVEL_NO_EMULATORS"))
        return false;
    m_reason = QStringLiteral("emulators hidden by SUMAVEL_NO_EMULATORS");
    return true;
}

bool CloudEmulator::startFirestore(const QString &rulesFile)
{
    if (hidden())
        return false;
    const QString program = firestoreEmulatorPath();
    if (program.isEmpty()) {
        m_reason = QStringLiteral("cloud_firestore_emulator (google-cloud-cli-firestore-emulator) is not installed");
        return false;
    }
    // Checked up front so that the skip reason names java rather than an emulator that ended
    // early.
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty()) {
        m_reason = QStringLiteral("java, which cloud_firestore_emulator needs, is not installed");
        return false;
    }
    m_port = freePort();
    // Holds the log and serves as the emulator's home folder, so runs share no state through it.
    m_dir = std::make_unique<QTemporaryDir>();
    return launch(program,
                  {QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(m_port),
                   QStringLiteral("--rules=") + rulesFile},
                  m_dir->path(), 120000);
}

bool CloudEmulator::startAuth(const QString &project)
{
    if (hidden())
        return false;
    const QString program = firebaseToolsPath();
    if (program.isEmpty()) {
        m_reason = QStringLiteral("npm firebase-tools %1 is not installed (scripts/setup-test-tools)")
                       .arg(QLatin1String(kFirebaseToolsVersion));
        return false;
    }
    m_port = freePort();
    m_dir = std::make_unique<QTemporaryDir>();
    QFile config(m_dir->path() + QStringLiteral("/firebase.json"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_reason = QStringLiteral("cannot write firebase.json");
        return false;
    }
    // The hub and logging services get free ports too, so that runs at the same time do not meet
    // on the tool's default ports.
    config.write(QStringLiteral(R"({"emulators": {"auth": {"host": "127.0.0.1", "port": %1},)"
                                R"( "hub": {"host": "127.0.0.1", "port": %2}, "logging": {"host": "127.0.0.1", "port": %3},)"
                                R"( "ui": {"enabled": false}, "singleProjectMode": true}})")
                     .arg(m_port)
                     .arg(freePort())
                     .arg(freePort())
                     .toUtf8());
    // Closing writes the buffered text to disk before the tool reads it.
    config.close();
    return launch(program,
                  {QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"),
                   QStringLiteral("--project"), project},
                  m_dir->path(), 120000);
}

// Starts the program behind a shell and polls the port until it answers, the process ends or
// timeoutMs runs out. Callers must have set m_port first.
bool CloudEmulator::launch(const QString &program, const QStringList &args, const QString &workDir, int timeoutMs)
{
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(workDir);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file, so there is no pipe to drain and the log can be read after the
    // process has ended.
    m_process->setStandardOutputFile(workDir + QStringLiteral("/emulator.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    env.insert(QStringLiteral("FIREBASE_CLI_DISABLE_UPDATE_CHECK"), QStringLiteral("true"));
    env.insert(QStringLiteral("HOME"), workDir);
    m_process->setProcessEnvironment(env);
    // A group of its own, so that its children end with it, also when the
    // test itself dies: the shell in front ends the group when its parent goes.
    m_process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // The shell gets the program as $0 and its arguments as $@, so nothing needs quoting. It runs
    // the program in the background and waits, because bash puts off a trap while a foreground
    // command runs. The trap clears itself before kill 0, which would otherwise signal the shell
    // into the same trap again.
    m_process->start(QStringLiteral("/bin/bash"),
                     QStringList{QStringLiteral("-c"),
                                 QStringLiteral("trap 'trap - TERM EXIT; kill 0' TERM EXIT; \"$0\" \"$@\" & wait"), program}
                         + args);
    if (!m_process->waitForStarted(10000)) {
        m_reason = program + QStringLiteral(" did not start");
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Looking at the process before the port makes an early exit fail at once, with the last
        // 400 bytes of the log as the reason.
        if (m_process->state() != QProcess::Running) {
            QFile log(workDir + QStringLiteral("/emulator.log"));
            log.open(QIODevice::ReadOnly);
            m_reason = program + QStringLiteral(" ended: ") + QString::fromUtf8(log.readAll().right(400));
            return false;
        }
        if (portAnswers(m_port))
            return true;
        QThread::msleep(250);
    }
    m_reason = program + QStringLiteral(" did not answer in time");
    stop();
    return false;
}

void CloudEmulator::stop()
{
    if (!m_process)
        return;
    // Read while the process is alive, since QProcess reports 0 once it has finished. The negated
    // value addresses the whole group.
    const qint64 pid = m_process->processId();
    if (pid > 0 && m_process->state() == QProcess::Running) {
        ::kill(-pid_t(pid), SIGTERM);
        // SIGTERM gets ten seconds before the group is killed outright.
        if (!m_process->waitForFinished(10000)) {
            ::kill(-pid_t(pid), SIGKILL);
            m_process->waitForFinished(5000);
        }
        // The group outlives its shell by the time the emulator takes to stop.
        QDeadlineTimer deadline(15000);
        // Signal 0 delivers nothing and only tells whether a member of the group is left. Whatever
        // remains after 15 seconds is killed.
        while (::kill(-pid_t(pid), 0) == 0 && !deadline.hasExpired())
            QThread::msleep(100);
        if (::kill(-pid_t(pid), 0) == 0)
            ::kill(-pid_t(pid), SIGKILL);
    }
    m_process.reset();
}
