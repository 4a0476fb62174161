// One writer of the contention test, as a process of its own: a device that
// writes to a shared embedded cloud file as fast as a user's taps could.
//
//   cloud_writer --store FILE --data DIR --name NAME --email E
//                --seconds S --interval-ms MS --seed S
//
// Signed in to the e-mail account (created by whichever writer comes
// first), it commits batches for S seconds, one every MS milliseconds (the
// seed spreads them by up to half an interval; a batch that is due while
// the previous one is still being committed follows it at once). Each batch sets a document of its own,
// "tasbih_data/<NAME>-<i>", and merges the field "<NAME>_<i>" into the
// document both writers share, "tasbih_data/shared" (a merge reads the
// stored document, so a stale read would lose the other writer's fields).
// A commit started while the previous one waits is not started: the writer
// never has two in flight, as the app's awaited writes do not.
//
// It prints "ack <i>" for every batch committed and "fail <i> <error>" for
// every batch refused, then "done <acks> <fails>".
// Exit codes: 0 done, 2 bad arguments, 3 no cloud, 4 sign-in failed.
#include "fakes/fake_cloud.h"
#include "platform/app_directories.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotimer.h>

namespace {
QCoro::Task<void> writeAll(QString name, QString uid, int seconds, int intervalMs, quint32 seed, int *writes, int *fails)
{
    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < qint64(seconds) * 1000; ++i) {
        ++*writes;
        const qint64 due = qint64(i) * intervalMs + random.bounded(intervalMs / 2 + 1);
        if (clock.elapsed() < due)
            co_await QCoro::sleepFor(std::chrono::milliseconds(due - clock.elapsed()));
        const QString id = name + QLatin1Char('-') + QString::number(i);
        const QList<CloudWrite> batch{
            {CloudWrite::Set, QStringLiteral("tasbih_data/") + id,
             {{QStringLiteral("userID"), uid}, {QStringLiteral("id"), id}, {QStringLiteral("count"), qint64(i)}}},
            {CloudWrite::Merge, QStringLiteral("tasbih_data/shared"),
             {{QStringLiteral("userID"), uid}, {name + QLatin1Char('_') + QString::number(i), qint64(i)}}},
        };
        const QString error = co_await Cloud::documents()->commit(batch);
        if (error.isEmpty()) {
            std::printf("ack %d\n", i);
        } else {
            ++*fails;
            std::printf("fail %d %s\n", i, qPrintable(error));
        }
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption store(QStringLiteral("store"), {}, QStringLiteral("file"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("dir"));
    const QCommandLineOption name(QStringLiteral("name"), {}, QStringLiteral("text"));
    const QCommandLineOption email(QStringLiteral("email"), {}, QStringLiteral("address"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), {}, QStringLiteral("n"));
    const QCommandLineOption interval(QStringLiteral("interval-ms"), {}, QStringLiteral("ms"));
    const QCommandLineOption seed(QStringLiteral("seed"), {}, QStringLiteral("n"));
    parser.addOptions({store, data, name, email, seconds, interval, seed});
    if (!parser.parse(app.arguments()) || !parser.isSet(store) || !parser.isSet(data) || !parser.isSet(name)
        || !parser.isSet(email) || parser.value(seconds).toInt() < 1 || parser.value(interval).toInt() < 1) {
        std::fprintf(stderr, "cloud_writer: bad arguments %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    DesktopAppDirectories dirs;
    dirs.setRoot(parser.value(data));
    AppDirectories::setInstance(&dirs);
    TestCloud cloud(parser.value(store));
    if (!cloud.ok())
        return 3;
    // Both writers may try to create the account at once: the one that
    // loses signs in to it.
    QString uid;
    for (int attempt = 0; attempt < 5 && uid.isEmpty(); ++attempt)
        uid = cloud.signUp(parser.value(email));
    if (uid.isEmpty())
        return 4;
    int writes = 0;
    int fails = 0;
    QCoro::waitFor(writeAll(parser.value(name), uid, parser.value(seconds).toInt(), parser.value(interval).toInt(),
                            parser.value(seed).toUInt(), &writes, &fails));
    std::printf("done %d %d\n", writes - fails, fails);
    std::fflush(stdout);
    return 0;
}
