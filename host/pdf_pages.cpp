/*
 * Finds the PDF module's exported function by name and calls it, giving nullptr when there is
 * none.
 */
#include "pdf_pages.h"

#include "platform/plugin_module.h"

const PdfPages *PdfPages::instance()
{
    const auto entry = PluginModule::entryPoint<SumavelPdfPagesFunction>(QStringLiteral(SUMAVEL_PDF_MODULE_FILE),
                                                                       "sumavelPdfPages", "HostServices");
    return entry ? entry() : nullptr;
}
