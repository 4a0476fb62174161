/*
 * Forwards a decoding request to a function found by name in a separately loaded module.
 * DecodeFunction must match the exported function's signature exactly, since a lookup by name
 * cannot check it.
 */
#include "amr_decoder.h"

#include "platform/plugin_module.h"

namespace {
using DecodeFunction = bool (*)(const QString &, const QString &, QString *);
} // namespace

bool AmrDecoder::decodeToWav(const QString &input, const QString &output, QString *error)
{
    // The codec module is loaded at the first decoding.
    const auto decode = PluginModule::entryPoint<DecodeFunction>(QStringLiteral(SUMAVEL_AMR_CODEC_FILE),
                                                                 "sumavelAmrDecodeToWav", "HostServices");
    if (!decode) {
        if (error)
            *error = QStringLiteral("no AMR codec module");
        return false;
    }
    return decode(input, output, error);
}
