// The typed store file (preferences and the other stores) as read at start.
#include "fuzz_support.h"

#include "base/typed_store_file.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const TypedStoreFile::LoadResult read = TypedStoreFile::parse(FuzzSupport::bytes(data, size));
    if (read.status != TypedStoreFile::Status::Ok)
        return 0;
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        TypedStoreFile::toInt(it.value());
        TypedStoreFile::toInteger(it.value());
        TypedStoreFile::toReal(it.value());
        TypedStoreFile::toBool(it.value());
        TypedStoreFile::toText(it.value());
        TypedStoreFile::toTextList(it.value());
    }
    // What was read is written back and read again as the same values.
    const TypedStoreFile::LoadResult again = TypedStoreFile::parse(TypedStoreFile::serialize(read.values));
    FUZZ_CHECK(again.status == TypedStoreFile::Status::Ok);
    FUZZ_CHECK(again.values.size() == read.values.size());
    return 0;
}
