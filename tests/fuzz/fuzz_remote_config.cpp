// The remote-configuration file as fetched.
#include "fuzz_support.h"

#include "platform/remote_config_source.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString path = FuzzSupport::filePath(QStringLiteral("remote_config.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QHash<QString, QString> values;
    const RemoteConfigSource::FetchError error = DesktopRemoteConfig::read(path, &values);
    // A file that fails leaves the values as they were (none here).
    FUZZ_CHECK(!error || values.isEmpty());
    return 0;
}
