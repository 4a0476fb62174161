// The gazetteer's files: a towns file (turned into an index when loaded) or
// an index, as the desktop build reads them; then what the app asks of it,
// by position and by name.
#include "fuzz_support.h"

#include "platform/desktop/gazetteer.h"

#include <QFile>
#include <utility>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString path = FuzzSupport::filePath(QStringLiteral("cities.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(FuzzSupport::bytes(data, size));
    }
    Gazetteer gazetteer;
    QString error;
    if (!gazetteer.load(path, &error)) {
        FUZZ_CHECK(gazetteer.isEmpty() && !error.isEmpty());
        return 0;
    }
    for (const auto &[lat, lng] : {std::pair{0.0, 0.0}, std::pair{51.5, -0.12}, std::pair{-33.9, 151.2}}) {
        const int nearest = gazetteer.nearestIndex(lat, lng);
        FUZZ_CHECK(nearest >= -1 && nearest < gazetteer.size());
        gazetteer.nearest(lat, lng, 1e6);
        gazetteer.place(nearest, lat, lng);
    }
    for (const QString &query : {QStringLiteral("a"), QStringLiteral("spring"), QStringLiteral("springfield, ill"),
                                 QStringLiteral("x, y, z, w"), QStringLiteral("egypt")}) {
        const QList<int> rows = gazetteer.search(query, 10);
        FUZZ_CHECK(rows.size() <= 10);
        for (const int row : rows) {
            FUZZ_CHECK(row >= 0 && row < gazetteer.size());
            gazetteer.place(row);
        }
    }
    return 0;
}
