#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Page counts and page images of a PDF file, rendered by the host shell
// ("sumavel/pdf"). Never fails towards the caller: a failure is logged and
// gives 0 pages or no image.
class PdfRenderer
{
public:
    static QCoro::Task<int> pageCount(QString path);
    // The encoded image of page index (from 0), width pixels wide.
    static QCoro::Task<std::optional<QByteArray>> renderPage(QString path, int index, int width);
};
