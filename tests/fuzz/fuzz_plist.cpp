// The property-list reader of the content files, and the marked-up text
// their values hold.
#include "fuzz_support.h"

#include "features/content/content_common.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    for (const PlistDict &dict : parsePlistArrayOfDicts(text)) {
        for (const auto &pair : dict)
            htmlToPlainText(pair.second);
        plistValue(dict, QStringLiteral("title"));
    }
    htmlToPlainText(text);
    return 0;
}
