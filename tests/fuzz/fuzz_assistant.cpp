// The assistant's answer from the text-generation proxy.
#include "fuzz_support.h"

#include "features/quran_ai/gemini_manager.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const GeminiReply reply = GeminiManager::judge(FuzzSupport::bytes(data, size));
    // Either a text or a failure of a kind (the service's own error message
    // is passed on as it came, empty included).
    FUZZ_CHECK(reply.ok() == (reply.failure == GeminiReply::None));
    FUZZ_CHECK(reply.ok() || reply.failure != GeminiReply::Network);
    return 0;
}
