// The ordered JSON reader (stored records, seeds, payloads).
#include "fuzz_support.h"

#include "base/ordered_json.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const std::optional<QVariant> read = OrderedJson::read(FuzzSupport::bytes(data, size));
    if (!read)
        return 0;
    OrderedJson::textOf(*read);
    OrderedJson::toPlain(*read);
    // Written back, it reads again and writes the same text.
    const QByteArray written = OrderedJson::write(*read);
    const std::optional<QVariant> again = OrderedJson::read(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(OrderedJson::write(*again) == written);
    return 0;
}
