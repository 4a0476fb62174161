// Qt Pdf's side of the host's sumavel/pdf channel, built as a module of its
// own so that the host loads Qt Pdf and its PDF engine only when a PDF is
// first asked for (PdfPages::instance()).
#include "pdf_pages.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>

namespace {

class Pages final : public PdfPages
{
public:
    int pageCount(const QString &path) const override
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None)
            return -1;
        return doc.pageCount();
    }

    QByteArray renderPage(const QString &path, int index, int width, QString *error) const override
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None) {
            *error = QStringLiteral("cannot open the PDF file");
            return {};
        }
        if (index < 0 || index >= doc.pageCount() || width <= 0 || width > 8000) {
            *error = QStringLiteral("no such page or bad width");
            return {};
        }
        const QSizeF points = doc.pagePointSize(index);
        const QSize size(width, qMax(1, int(width * points.height() / qMax(1.0, points.width()))));
        const QImage image = doc.render(index, size);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Light compression: the image goes straight back into the app, and a
        // phone-wide page is encoded several times faster than at the default.
        image.save(&buffer, "PNG", 90);
        return bytes;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const PdfPages *sumavelPdfPages()
{
    static const Pages pages;
    return &pages;
}
