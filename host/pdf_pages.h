#pragma once

// The host's PDF pages, for the channel sumavel/pdf, answered by the PDF
// module (pdf_module.cpp), which the host loads at the first PDF asked for
// (PdfPages::instance()): Qt Pdf and its PDF engine stay out of the start.
// Only this header is shared with the module.
#include <QByteArray>
#include <QString>

class PdfPages
{
public:
    // The module's pages, loaded at the first call; nullptr, logged once,
    // when the module cannot be loaded.
    static const PdfPages *instance();

    // The number of pages of the file; -1 when it cannot be opened.
    virtual int pageCount(const QString &path) const = 0;
    // The page of this index rendered width pixels wide, as PNG; empty with
    // the reason when the file cannot be opened or has no such page.
    virtual QByteArray renderPage(const QString &path, int index, int width, QString *error) const = 0;

protected:
    ~PdfPages() = default;
};

// The module's entry point.
extern "C" {
using SumavelPdfPagesFunction = const PdfPages *(*)();
}
