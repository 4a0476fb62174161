// Turns the towns file (assets/geo/cities.bin) into the index the app reads
// in place (platform/desktop/gazetteer_index.h).
//
//   gazetteer_index <cities.bin> <cities.idx>
#include "platform/desktop/gazetteer_index.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

// Loads the whole input into memory, has GazetteerIndex::fromTowns build the index as one byte
// array, and writes that in one go. It exits with 2 on wrong usage and with 1 when reading,
// building or writing fails.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gazetteer_index <towns file> <index file>\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gazetteer_index: %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    QString error;
    const QByteArray index = GazetteerIndex::fromTowns(in.readAll(), &error);
    if (index.isEmpty()) {
        std::fprintf(stderr, "gazetteer_index: %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    // QSaveFile fills a temporary file that commit() renames over the target, so a failed run
    // leaves an earlier index untouched.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(index) != index.size() || !out.commit()) {
        std::fprintf(stderr, "gazetteer_index: %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
