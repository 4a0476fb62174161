#include "amr_decoder.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>

namespace {

using DecodeFunction = bool (*)(const QString &, const QString &, QString *);

// The codec module lies in the build's library folder, beside the folder
// of the programs: <prefix>/bin/host and <prefix>/lib/<module>.
QString codecModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/")
        + QStringLiteral(SUMAVEL_AMR_CODEC_FILE);
}

// Loaded once, at the first decoding; nullptr with the reason when the
// module cannot be loaded.
DecodeFunction codec(QString *why)
{
    static QMutex mutex;
    static DecodeFunction decode = nullptr;
    static QString failure;
    QMutexLocker lock(&mutex);
    if (!decode && failure.isEmpty()) {
        QLibrary module(codecModulePath());
        decode = reinterpret_cast<DecodeFunction>(module.resolve("sumavelAmrDecodeToWav"));
        if (!decode)
            failure = QStringLiteral("the AMR codec module cannot be loaded: ") + module.errorString();
    }
    *why = failure;
    return decode;
}

} // namespace

bool AmrDecoder::decodeToWav(const QString &input, const QString &output, QString *error)
{
    QString why;
    const DecodeFunction decode = codec(&why);
    if (!decode) {
        if (error)
            *error = why;
        return false;
    }
    return decode(input, output, error);
}
