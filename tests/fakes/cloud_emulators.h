#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

// The hosted backend's official emulators, started by a test on free
// 127.0.0.1 ports and ended (with every process they started) when the
// object goes. A tool that is not installed leaves the emulator not
// running, with a reason that names the tool; SUMAVEL_NO_EMULATORS=1 acts as
// if none were installed.
class CloudEmulator
{
public:
    ~CloudEmulator();

    // The Firestore emulator of google-cloud-cli-firestore-emulator, with
    // the given rules file.
    bool startFirestore(const QString &rulesFile);
    // The accounts emulator of npm firebase-tools (SUMAVEL_FIREBASE_TOOLS, or
    // the copy scripts/setup-test-tools installs in the user's cache).
    bool startAuth(const QString &project);

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    int port() const { return m_port; }
    QString baseUrl() const;
    QString skipReason() const { return m_reason; }

    static int freePort();
    static QString firestoreEmulatorPath();
    static QString firebaseToolsPath();

private:
    // SUMAVEL_NO_EMULATORS set: every emulator is taken as not installed.
    bool hidden();
    bool launch(const QString &program, const QStringList &args, const QString &workDir, int timeoutMs);
    void stop();

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    QString m_reason;
};

// The accounts the backend tests make: the emulators' project, one password
// and an address no earlier run has used.
namespace TestAccounts {
inline const QString kProject = QStringLiteral("demo-sumavel");
inline const QString kPassword = QStringLiteral("secret-pass-1");
inline QString uniqueEmail(const QString &name)
{
    return name + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral("@example.com");
}
} // namespace TestAccounts
