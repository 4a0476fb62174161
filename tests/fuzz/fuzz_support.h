#pragma once

// Shared set-up of the fuzz targets: a home folder of their own (nothing a
// parser opens by default is the user's), an application object for the
// parsers that need one, quiet logs (the parsers log every bad input) and
// the preference store opened in that folder.
#include <QByteArray>
#include <QString>

namespace FuzzSupport {
// Call from LLVMFuzzerInitialize.
void initialize(int *argc, char ***argv);
// The fuzz input as text, as the parsers get it from a file or a reply.
QString text(const unsigned char *data, size_t size);
QByteArray bytes(const unsigned char *data, size_t size);
// A file in the fuzz home folder.
QString filePath(const QString &name);
} // namespace FuzzSupport

// A property the fuzzer must never see broken: aborts, so that libFuzzer
// keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                       \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)
