// Renders SVG files to PNGs of given sizes; used by the build to make the
// raster images the app names from our own vector drawings.
//
//   svg_render IN.svg OUT.png WIDTH HEIGHT
//   svg_render --list LIST.tsv
//
// A list file holds one picture a line: input, output, width and height,
// separated by tabs (file names may hold blanks and any other character
// but a tab). Rendering many pictures in one process keeps the build fast.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

bool render(const QString &in, const QString &out, int width, int height)
{
    QSvgRenderer renderer(in);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg_render: cannot read %s\n", qPrintable(in));
        return false;
    }
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "svg_render: bad size %dx%d for %s\n", width, height, qPrintable(in));
        return false;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();
    static QMutex dirs;
    {
        QMutexLocker lock(&dirs);
        QDir().mkpath(QFileInfo(out).absolutePath());
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(out, "PNG")) {
        std::fprintf(stderr, "svg_render: cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

int renderList(const QString &listPath)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "svg_render: cannot read list %s\n", qPrintable(listPath));
        return 1;
    }
    struct Job {
        QString in, out;
        int width, height;
    };
    std::vector<Job> jobs;
    std::atomic<int> failures = 0;
    int lineNo = 0;
    while (!list.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 4) {
            std::fprintf(stderr, "svg_render: %s:%d: expected 4 tab-separated fields\n",
                         qPrintable(listPath), lineNo);
            ++failures;
            continue;
        }
        jobs.push_back({f[0], f[1], f[2].toInt(), f[3].toInt()});
    }
    // Each picture has its own renderer, painter and image, so a few
    // threads can share the list.
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!render(jobs[i].in, jobs[i].out, jobs[i].width, jobs[i].height))
                ++failures;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--list") == 0)
        return renderList(QString::fromLocal8Bit(argv[2]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: svg_render IN.svg OUT.png WIDTH HEIGHT\n"
                             "       svg_render --list LIST.tsv\n");
        return 2;
    }
    return render(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                  QString::fromLatin1(argv[3]).toInt(), QString::fromLatin1(argv[4]).toInt())
               ? 0
               : 1;
}
