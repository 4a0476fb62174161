#include "fakes/test_main.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The README's quick looks, taken from README.md itself and run as a
// newcomer types them: the programs of this build for build/bin/, a folder
// of the test's for /tmp/, and a home, runtime and temporary folder of each
// block's own. A quick look is a command of a code block that runs the
// host, the widget or the watch on a data folder of its own, needs no
// server, and ends by itself (a screenshot) or runs in the background of
// its block. Each must end well, show what the README says and write
// nothing but the files it names.
class TestReadmeExamples : public QObject
{
    Q_OBJECT
private slots:
    void quickLooksRunAsWritten_data();
    void quickLooksRunAsWritten();
    void routeListIsTheHosts();
    void recitationsLoadAsWritten();
};

namespace {
QString readme()
{
    QFile file(sourceDir() + u"/README.md"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Block
{
    int line = 0;          // of the block's first command in README.md
    QStringList commands;  // backslash continuations joined
};

// The code blocks: lines indented by four spaces.
QList<Block> codeBlocks(const QString &text)
{
    QList<Block> blocks;
    const QStringList lines = text.split(u'\n');
    bool inBlock = false;
    bool continued = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(u"    "_s)) {
            inBlock = continued = false;
            continue;
        }
        if (!inBlock)
            blocks.append(Block{i + 1, {}});
        inBlock = true;
        QString part = line.trimmed();
        const bool continues = part.endsWith(u'\\');
        if (continues)
            part.chop(1);
        if (continued)
            blocks.last().commands.last() += u' ' + part.trimmed();
        else
            blocks.last().commands.append(part.trimmed());
        continued = continues;
    }
    return blocks;
}

const QStringList kPrograms = {u"host"_s, u"glance"_s, u"wrist"_s};

QString programOf(const QString &command)
{
    static const QRegularExpression program(u"^build/bin/([a-z]+) "_s);
    const QString name = program.match(command).captured(1);
    return kPrograms.contains(name) ? name : QString();
}

bool isQuickLook(const QString &command)
{
    return !programOf(command).isEmpty() && command.contains(u"--data-dir "_s) && !command.contains(u"127.0.0.1"_s)
           && (command.contains(u"--screenshot "_s) || command.endsWith(u" &"_s));
}

QString valueOf(const QStringList &args, const QString &flag)
{
    const qsizetype at = args.indexOf(flag);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// The window each program draws (the README's sizes).
QSize windowOf(const QString &program)
{
    if (program == u"glance"_s)
        return {360, 180};
    if (program == u"wrist"_s)
        return {198, 242};
    return {390, 844};
}
} // namespace

void TestReadmeExamples::quickLooksRunAsWritten_data()
{
    QTest::addColumn<QStringList>("commands");
    QSet<QString> programs;
    for (const Block &block : codeBlocks(readme())) {
        QStringList looks;
        for (const QString &command : block.commands) {
            if (isQuickLook(command)) {
                looks << command;
                programs.insert(programOf(command));
            }
        }
        if (!looks.isEmpty())
            QTest::addRow("README.md line %d", block.line) << looks;
    }
    // A README that lost its examples, or a test that no longer finds them.
    QCOMPARE(programs, QSet<QString>(kPrograms.begin(), kPrograms.end()));
}

void TestReadmeExamples::quickLooksRunAsWritten()
{
    QFETCH(QStringList, commands);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString work = root.filePath(u"work"_s);    // where the commands are typed
    const QString slashTmp = root.filePath(u"tmp"_s); // stands for /tmp
    const QString home = root.filePath(u"home"_s);
    const QString runtime = root.filePath(u"runtime"_s);
    const QString temp = root.filePath(u"temp"_s);
    for (const QString &folder : {work, slashTmp, home, runtime, temp})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    env.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    env.insert(u"TMPDIR"_s, temp);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QML_DISK_CACHE_PATH"_s);

    QSet<QString> named; // what the commands name in the working folder and in /tmp
    auto toPath = [&](const QString &path) {
        if (path.startsWith(u"/tmp/"_s)) {
            named.insert(u"/tmp/"_s + path.mid(5).section(u'/', 0, 0));
            return slashTmp + path.mid(4);
        }
        named.insert(path.section(u'/', 0, 0));
        return path;
    };

    std::vector<std::unique_ptr<QProcess>> background;
    const auto stopLeftovers = qScopeGuard([&] {
        for (const auto &process : background) {
            process->kill();
            process->waitForFinished(30000);
        }
    });
    for (const QString &command : std::as_const(commands)) {
        const QString program = programOf(command);
        QString line = command;
        const bool inBackground = line.endsWith(u" &"_s);
        if (inBackground)
            line.chop(2);
        QStringList args = QProcess::splitCommand(line).mid(1);
        for (const QString &flag : {u"--data-dir"_s, u"--screenshot"_s, u"--dump-texts"_s}) {
            if (const qsizetype at = args.indexOf(flag); at >= 0 && at + 1 < args.size())
                args[at + 1] = toPath(args.at(at + 1));
        }
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(work);
        process->start(QStringLiteral(SUMAVEL_BIN_DIR "/") + program, args);
        QVERIFY2(process->waitForStarted(30000), qPrintable(command));
        if (inBackground) {
            // Up once it has written the watch's settings, as a user sees
            // the window before typing the next command.
            const QString settings = QDir(work).absoluteFilePath(valueOf(args, u"--data-dir"_s))
                                     + u"/AppGroup/watch_settings.json"_s;
            QVERIFY2(waitUntil([&] { return QFile::exists(settings) || process->state() == QProcess::NotRunning; },
                               60000),
                     qPrintable(command));
            QVERIFY2(process->state() == QProcess::Running, qPrintable(command + u'\n' + process->readAll()));
            background.push_back(std::move(process));
            continue;
        }
        QVERIFY2(waitUntil([&] { return process->state() == QProcess::NotRunning; }, 120000), qPrintable(command));
        const QString err = QString::fromUtf8(process->readAll());
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0, qPrintable(command + u'\n' + err));
        const QString shot = valueOf(args, u"--screenshot"_s);
        QVERIFY2(err.contains(program + u": screenshot written to "_s + shot + u'\n'), qPrintable(err));
        QCOMPARE(QImage(QDir(work).absoluteFilePath(shot)).size(), windowOf(program));
        const QString textsFile = valueOf(args, u"--dump-texts"_s);
        if (textsFile.isEmpty())
            continue;
        const QStringList texts = linesOf(QDir(work).absoluteFilePath(textsFile));
        QVERIFY2(!texts.isEmpty(), qPrintable(command));
        static const QRegularExpression clock(u"^\\d\\d:\\d\\d$"_s);
        static const QRegularExpression countdown(u"^\\d+:\\d\\d:\\d\\d$"_s);
        if (program == u"glance"_s) {
            // Today's five prayers, each with its time.
            for (const QString &prayer : {u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s}) {
                const qsizetype at = texts.indexOf(prayer);
                QVERIFY2(at >= 0 && at + 1 < texts.size() && clock.match(texts.at(at + 1)).hasMatch(),
                         qPrintable(texts.join(u" | "_s)));
            }
        } else if (program == u"wrist"_s) {
            // The next prayer with its countdown, from the running host's settings.
            const qsizetype at = texts.indexOf(u"Time Left"_s);
            QVERIFY2(at >= 0 && at + 1 < texts.size() && countdown.match(texts.at(at + 1)).hasMatch(),
                     qPrintable(texts.join(u" | "_s)));
        } else if (args.contains(u"--route"_s)) {
            // The route's page straight away, past the onboarding.
            QVERIFY2(!texts.contains(u"Prayer Timing"_s), qPrintable(texts.join(u" | "_s)));
        }
    }
    for (const auto &process : background) {
        process->terminate();
        QVERIFY(waitUntil([&] { return process->state() == QProcess::NotRunning; }, 60000));
        const QString err = QString::fromUtf8(process->readAll());
        QVERIFY2(process->exitCode() == 0 && err.contains(u"host: ended by SIGTERM"_s), qPrintable(err));
    }

    // Nothing but what the commands name: no file in the home, the
    // temporary or the runtime folder (its sockets go with the programs).
    for (const QString &folder : {home, temp, runtime})
        QVERIFY2(entriesOf(folder).isEmpty(), qPrintable(folder + u": "_s + entriesOf(folder).join(u' ')));
    for (const QString &entry : entriesOf(work))
        QVERIFY2(named.contains(entry), qPrintable(u"not named: "_s + entry));
    for (const QString &entry : entriesOf(slashTmp))
        QVERIFY2(named.contains(u"/tmp/"_s + entry), qPrintable(u"not named: /tmp/"_s + entry));
}

// The route names the README lists are those the host knows, in its order
// (an unknown route lists them).
void TestReadmeExamples::routeListIsTheHosts()
{
    const QString text = readme();
    const qsizetype start = text.indexOf(u"The route names:"_s);
    QVERIFY(start >= 0);
    const qsizetype end = text.indexOf(u"(`--route nosuch` lists them too)"_s, start);
    QVERIFY(end > start);
    QStringList listed;
    static const QRegularExpression name(u"`([A-Za-z]+)`"_s);
    for (auto it = name.globalMatch(text.mid(start, end - start)); it.hasNext();)
        listed << it.next().captured(1);

    QProcess host;
    host.start(QStringLiteral(SUMAVEL_BIN_DIR "/host"), {u"--route"_s, u"nosuch"_s});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 2);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    static const QRegularExpression routes(u"host: unknown route 'nosuch'; the routes are: ([A-Za-z, ]+)\n"_s);
    const QRegularExpressionMatch match = routes.match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    QCOMPARE(listed, match.captured(1).split(u", "_s));
}

// The README's way to load recitations, on the test's recordings and a data
// folder not made yet: every file goes into the store, and what the loader
// makes is the user's alone, as the host would make it.
void TestReadmeExamples::recitationsLoadAsWritten()
{
    QString command;
    for (const Block &block : codeBlocks(readme())) {
        for (const QString &line : block.commands) {
            if (line.startsWith(u"scripts/load_recitations "_s))
                command = line;
        }
    }
    QCOMPARE(command, u"scripts/load_recitations DIR --store DATA_DIR/Library/cloud.sqlite"_s);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString recordings = sourceDir() + u"/tests/fixtures/quran"_s;
    const QString data = root.filePath(u"data"_s);
    QString line = command;
    line.replace(u" DIR "_s, u' ' + recordings + u' ').replace(u"DATA_DIR/"_s, data + u'/');
    const QStringList args = QProcess::splitCommand(line);
    QProcess loader;
    loader.setWorkingDirectory(sourceDir());
    loader.start(sourceDir() + u'/' + args.first(), args.mid(1));
    QVERIFY(loader.waitForFinished(60000));
    const QString out = QString::fromUtf8(loader.readAllStandardOutput());
    QVERIFY2(loader.exitCode() == 0, qPrintable(out + loader.readAllStandardError()));
    const int files = QDir(recordings).entryList({u"*.amr"_s}, QDir::Files).size();
    QVERIFY(files > 0);
    const QString store = data + u"/Library/cloud.sqlite"_s;
    QCOMPARE(out, u"load_recitations: %1 recitations in %2\n"_s.arg(files).arg(store));
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFile::permissions(store) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), owner);
    for (const QString &folder : {data, data + u"/Library"_s})
        QCOMPARE(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 owner | QFileDevice::ExeOwner);
}

SUMAVEL_TEST_GUILESS_MAIN(TestReadmeExamples)
#include "tst_readme_examples.moc"
