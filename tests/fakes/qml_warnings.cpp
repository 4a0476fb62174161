/*
 * Turns QML diagnostics into test failures by sitting in Qt's message handler chain while a test
 * object runs. A message is judged under the lock, passed on to the previous handler, and then, if
 * it counts, recorded and charged either to the running test function or to the whole program.
 * Engine warnings received through a signal join the same path at the reporting step. The run
 * wrapper puts the handler in place around the tests, then derives the exit code from the
 * failures, the messages outside tests and the skips.
 */
#include "qml_warnings.h"

#include "test_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QQmlError>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <vector>

namespace QmlWarnings {
namespace {

QtMessageHandler s_previous = nullptr;
// Guards the two lists and the flag below. It is not recursive, so report(), which locks it
// itself, must be called after the caller's lock has ended.
QMutex s_mutex;
QStringList s_seen;
QList<QRegularExpression> s_expected;
bool s_outsideTest = false;

// Messages that are not faults of our QML, each with the reason it passes.
struct Tolerated
{
    QRegularExpression pattern;
    const char *reason;
};

// The look-ahead decides by the text right after the type name: "QML Image: Connection refused"
// passes, while "QML Image: Cannot open: ..." does not match and still fails the test.
const QList<Tolerated> &tolerated()
{
    static const QList<Tolerated> list{
        // A remote picture (a profile photo, a promotion image) that cannot be
        // fetched: Qt Quick reports the network error itself, and our views
        // show their placeholder in its place. A missing or broken local
        // picture ("Cannot open", a decoding error) still fails.
        {QRegularExpression(QStringLiteral(R"(QML (?:QQuickImage|Image|AnimatedImage|BorderImage): (?!Cannot open|Error decoding|Unsupported image))")),
         "remote picture unreachable; the view shows its placeholder"},
    };
    return list;
}

bool endsWithScript(const char *file)
{
    if (!file)
        return false;
    const QLatin1StringView name(file);
    return name.endsWith(QLatin1StringView(".qml")) || name.endsWith(QLatin1StringView(".js"))
           || name.endsWith(QLatin1StringView(".mjs"));
}

// The caller must already hold s_mutex, since an Expect on another thread may change the list
// during the loop.
bool expected(const QString &message)
{
    for (const QRegularExpression &pattern : std::as_const(s_expected)) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

void report(const QString &message, const char *file, int line)
{
    {
        QMutexLocker lock(&s_mutex);
        s_seen.append(message);
    }
    // The application object is tested first because qApp is null without one. A message from
    // another thread is not pinned to the current test function; it sets the flag that exec()
    // turns into a failure.
    const bool onTestThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    if (onTestThread && QTest::currentTestFunction()) {
        const QByteArray text = "QML message: " + message.toUtf8();
        QTest::qFail(text.constData(), file ? file : "qml", line);
    } else {
        QMutexLocker lock(&s_mutex);
        s_outsideTest = true;
    }
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    bool fails = false;
    {
        QMutexLocker lock(&s_mutex);
        fails = isQmlMessage(type, context.file, context.category, message) && !isTolerated(message)
                && !expected(message);
    }
    // Runs with the lock released, and before report(), so the message is passed on even when it
    // is tolerated or expected.
    if (s_previous)
        s_previous(type, context, message);
    if (fails)
        report(message, context.file, context.line);
}

} // namespace

bool isQmlMessage(QtMsgType type, const char *file, const char *category, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // The cheapest evidence comes first. A null file name just falls through to the category and
    // then to the text.
    if (endsWithScript(file))
        return true;
    const QLatin1StringView cat(category ? category : "");
    if (cat == QLatin1StringView("qml") || cat == QLatin1StringView("js") || cat.startsWith(QLatin1StringView("qt.qml")))
        return true;
    // Finds a script address anywhere in the text, as in "qrc:/app/Page.qml:12: TypeError"; the
    // engine pattern below must match at the start.
    static const QRegularExpression located(QStringLiteral(R"((?:qrc|file):/\S*\.(?:qml|js|mjs)(?::\d+)?)"));
    static const QRegularExpression engine(
        QStringLiteral(R"(^(?:QQmlComponent:|QQmlApplicationEngine failed|QQmlExpression:|QML \w+: Binding loop))"));
    return located.match(message).hasMatch() || engine.match(message).hasMatch()
           || message.contains(QLatin1StringView("Binding loop detected"));
}

bool isTolerated(const QString &message)
{
    for (const Tolerated &t : tolerated()) {
        if (t.pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

void install()
{
    TestHome::root(); // the home folder of its own, made before main()
    s_previous = qInstallMessageHandler(&handle);
}

void uninstall()
{
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
}

QStringList seen()
{
    QMutexLocker lock(&s_mutex);
    return s_seen;
}

Expect::Expect(const QRegularExpression &pattern) : m_pattern(pattern)
{
    QMutexLocker lock(&s_mutex);
    s_expected.append(pattern);
}

Expect::~Expect()
{
    QMutexLocker lock(&s_mutex);
    // Takes out one equal entry, so when two Expect objects share a pattern, the one still alive
    // keeps it expected.
    s_expected.removeOne(m_pattern);
}

void watchEngine(QQmlEngine *engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &error : warnings) {
            const QString text = error.toString();
            bool fails = false;
            {
                QMutexLocker lock(&s_mutex);
                const QtMsgType type = error.messageType();
                // There is no isQmlMessage() check here, as this signal carries QML errors
                // already; severity alone rules out debug and info messages.
                fails = (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !isTolerated(text)
                        && !expected(text);
            }
            if (fails)
                report(text, "qml", error.line());
        }
    });
}

namespace {
// The options that choose QtTest's outputs: with none of them, the results
// also go to a TAP file that tells whether every test was skipped.
bool choosesOutput(int argc, char **argv)
{
    static const QByteArrayList options{"-o", "-txt", "-csv", "-xml", "-lightxml", "-junitxml", "-xunitxml",
                                        "-teamcity", "-tap"};
    for (int i = 1; i < argc; ++i) {
        if (options.contains(QByteArray(argv[i])))
            return true;
    }
    return false;
}

// True when the TAP results hold tests and every one was skipped, or the
// whole program was (a skip in initTestCase).
bool everythingSkipped(const QString &tapFile)
{
    QFile file(tapFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // For "ok 3 - opens(small) # SKIP offline" the first group is empty and the second is "opens".
    // A "not ok" line fills the first group and is never counted as a skip.
    static const QRegularExpression result(QStringLiteral(R"(^(not )?ok \d+ - (\S+?)\((.*?)$)"));
    int ran = 0;
    int skipped = 0;
    bool wholeSkipped = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch match = result.match(line);
        if (!match.hasMatch())
            continue;
        const QString function = match.captured(2);
        const bool skip = match.captured(1).isEmpty() && line.contains(QLatin1String(" # SKIP"));
        // These two are kept out of the counts, because they can pass while all real tests skip:
        // two skipped tests still give ran = 2 and skipped = 2.
        if (function == QLatin1String("initTestCase") || function == QLatin1String("cleanupTestCase")) {
            wholeSkipped = wholeSkipped || (skip && function == QLatin1String("initTestCase"));
            continue;
        }
        ++ran;
        if (skip)
            ++skipped;
    }
    // Without ran > 0, a file with no test lines would count as skipped.
    return wholeSkipped || (ran > 0 && skipped == ran);
}
} // namespace

int exec(QObject *testObject, int argc, char **argv)
{
    // QtTest reports at most 127 failures, so this code never means failures.
    constexpr int kAllSkipped = 200;
    // Owns the bytes that args points into, so it must outlive the run and not change once the
    // pointers are taken.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    QString tapFile;
    if (!choosesOutput(argc, argv) && !TestHome::root().isEmpty()) {
        tapFile = TestHome::root() + QStringLiteral("/results-%1.tap").arg(QCoreApplication::applicationPid());
        // Naming any output replaces QtTest's default one, so the plain text on the console has to
        // be asked for again.
        arguments << "-o" << "-,txt" << "-o" << (tapFile + QStringLiteral(",tap")).toLocal8Bit();
    }
    std::vector<char *> args;
    for (QByteArray &argument : arguments)
        args.push_back(argument.data());
    // Ends the array as argv does; the count passed to qInit leaves it out.
    args.push_back(nullptr);
    QTest::qInit(testObject, int(arguments.size()), args.data());
    install();
    int result = QTest::qRun();
    uninstall();
    QTest::qCleanup();
    if (s_outsideTest) {
        std::fprintf(stderr, "FAIL: QML messages outside any test function:\n");
        for (const QString &line : seen())
            std::fprintf(stderr, "  %s\n", qPrintable(line));
        // A failure count from QtTest is kept; just a clean result is raised to 1.
        if (result == 0)
            result = 1;
    }
    // Failures win over skips. With outputs chosen by the caller tapFile is empty, so a fully
    // skipped program then returns 0.
    if (result == 0 && !tapFile.isEmpty() && everythingSkipped(tapFile)) {
        std::fprintf(stderr, "SKIP: every test of this program was skipped\n");
        result = kAllSkipped;
    }
    if (!tapFile.isEmpty())
        QFile::remove(tapFile);
    return result;
}

} // namespace QmlWarnings
