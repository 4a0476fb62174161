#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QObject;
class QQmlEngine;

// Makes every QML warning or error fatal to the test that caused it: a
// TypeError, a ReferenceError, an import that does not resolve, a binding
// loop, "Cannot read property ..." or a console.warn/console.error of a QML
// file. The QML engine only prints these and carries on, so a screen can be
// broken while its test passes.
//
// A message fails the running test function (QTest::qFail, the function goes
// on). One written outside a test function (while the test object is built
// or destroyed) makes the program's exit code non-zero.
namespace QmlWarnings {

// True when the message comes from the QML engine or a QML/JS file.
bool isQmlMessage(QtMsgType type, const char *file, const char *category, const QString &message);

// True when the message is one of the tolerated ones below (each with its reason).
bool isTolerated(const QString &message);

// Installs the guard above QtTest's own message handler (QtTest installs
// its handler in qInit, so this runs after it) and removes it again.
void install();
void uninstall();

// The QML messages that failed a test so far.
QStringList seen();

// While one lives, messages that match the pattern are expected and pass.
class Expect
{
public:
    explicit Expect(const QRegularExpression &pattern);
    ~Expect();
    Expect(const Expect &) = delete;
    Expect &operator=(const Expect &) = delete;

private:
    QRegularExpression m_pattern;
};

// For Qt Quick Test programs: their engine's warnings fail the running test.
void watchEngine(QQmlEngine *engine);

// qInit, install(), qRun, uninstall(), qCleanup: what QTest::qExec does, with
// the guard around the test functions.
int exec(QObject *testObject, int argc, char **argv);

} // namespace QmlWarnings
