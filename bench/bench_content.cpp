// The content pages' costs: the English supplication file read, decoded,
// sorted and every card's texts converted; one page of a book rendered at
// 1170 pixels (a 390-point phone at 3×) through the host's PDF channel, with
// the image decoded as the page view does.
#include "host_services.h"
#include "core/pdf_renderer.h"
#include "features/content/content_common.h"
#include "features/content/dua_detail_screen.h"
#include "features/content/dua_screen.h"
#include "platform/app_directories.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

void BM_DuaFileLoadAndConvert(benchmark::State &state)
{
    // The file is read again in every pass, so the figure covers reading and parsing as well as
    // the conversion.
    for (auto _ : state) {
        const QVariantList categories = DuaScreenState::parseCategories(*ContentAssets::readText(QStringLiteral("data/dua_en.json")));
        qsizetype characters = 0;
        for (const QVariant &category : categories) {
            for (const QVariant &dua : category.toMap().value(QStringLiteral("duas")).toList()) {
                const DuaTexts texts = DuaDetailState::textsOf(dua.toMap());
                // Adding up the sizes of all three texts gives the loop a result that depends on
                // each conversion.
                characters += texts.arabic.size() + texts.transliteration.size() + texts.meaning.size();
            }
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_DuaFileLoadAndConvert)->Unit(benchmark::kMillisecond);

void BM_PdfPageAt1170(benchmark::State &state)
{
    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
    dirs.setRoot(tmp.path());
    AppDirectories::setInstance(&dirs);
    DesktopHostChannels channels;
    HostServices services(tmp.path());
    services.install(&channels);
    HostChannels::setInstance(&channels);
    const QString path = tmp.path() + QStringLiteral("/book.pdf");
    {
        // The inner block ends the painter, then the writer, so the PDF is complete on disk before
        // the first rendering opens it. Making it stays outside the timed loop.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(11);
        painter.setFont(font);
        // At the writer's default 1200 dpi, 180 units are 0.15 inch, about 11 points, which suits
        // the font. The last baseline, 300 + 39 * 180 = 7320, still fits an A5 page of some 9900
        // units.
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 300 + line * 180, QStringLiteral("Line %1 of a page of running text in a book.").arg(line));
    }
    for (auto _ : state) {
        // waitFor runs an event loop until the rendering task ends, so the time includes the whole
        // trip through the channel as well as the decoding below.
        const auto bytes = QCoro::waitFor(PdfRenderer::renderPage(path, 0, 1170));
        QImage image;
        image.loadFromData(*bytes);
        benchmark::DoNotOptimize(image.width());
    }
    // The global pointers are cleared before the local objects they point to are destroyed on
    // return.
    HostChannels::setInstance(nullptr);
    AppDirectories::setInstance(nullptr);
}
BENCHMARK(BM_PdfPageAt1170)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
