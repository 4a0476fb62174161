// The content pages' lenient JSON reader (trailing commas allowed).
#include "fuzz_support.h"

#include "features/content/content_common.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    try {
        lenientJsonDecode(FuzzSupport::text(data, size));
    } catch (const JsonFormatError &) {
    }
    return 0;
}
