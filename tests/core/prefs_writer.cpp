// A separate process that writes preferences.
//   prefs_writer PATH        saves in a tight loop until it is killed: the
//                            crash test kills it at random moments;
//   prefs_writer PATH quit   writes, then quits the event loop in the same
//                            turn (as a window closing does);
//   prefs_writer PATH return writes and leaves main at once, without an
//                            event loop;
//   prefs_writer PATH open   opens the store (repairing it when it must),
//                            prints what it read as a store file and
//                            leaves; the repair test ends it at each step
//                            of the repair (SUMAVEL_EXIT_AT_FILE_STEP).
#include "core/prefs.h"
#include "base/typed_store_file.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Prefs &prefs = Prefs::instance();
    prefs.init(QString::fromLocal8Bit(argv[1]));
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (mode == "quit") {
        QTimer::singleShot(0, &app, [&] {
            prefs.setInt(QStringLiteral("written_before_quit"), 1);
            QCoreApplication::quit();
        });
        return app.exec();
    }
    if (mode == "open") {
        QVariantHash values;
        for (const QString &key : prefs.keys())
            values.insert(key, prefs.value(key));
        const QByteArray bytes = TypedStoreFile::serialize(values);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (mode == "return") {
        prefs.setInt(QStringLiteral("written_before_return"), 1);
        return 0;
    }
    const int start = prefs.getInt(QStringLiteral("counter")).value_or(0);
    // A large value makes each save take long enough to be caught midway.
    const QString padding(200000, QLatin1Char('x'));
    for (int i = start + 1;; ++i) {
        prefs.setInt(QStringLiteral("counter"), i);
        prefs.setString(QStringLiteral("padding"), padding + QString::number(i));
        prefs.setStringList(QStringLiteral("list"), {QString::number(i), QString::number(i * 2)});
        prefs.flush();
        if (i == start + 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
