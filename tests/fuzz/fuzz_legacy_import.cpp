// The settings export of the earlier native version, imported once at the
// first start.
#include "fuzz_support.h"

#include "core/prefs.h"
#include "platform/host_channels.h"
#include "services/legacy_migration.h"

#include <QJsonDocument>
#include <qcoro/qcorotask.h>

namespace {
// The host shell's answer to the export request: the fuzz input.
class ExportChannels : public HostChannels
{
public:
    QVariant exported;
    QCoro::Task<ChannelReply> invokeMethod(QString, QString, QVariant) override
    {
        co_return ChannelReply{exported, {}, HostChannelError::None};
    }
    ChannelEventStream *eventStream(const QString &) override { return nullptr; }
};
ExportChannels *s_channels = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    s_channels = new ExportChannels;
    HostChannels::setInstance(s_channels);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (document.isNull())
        return 0;
    s_channels->exported = document.toVariant();
    Prefs::instance().clear();
    QCoro::waitFor(LegacyMigration::migrateIfNeeded());
    return 0;
}
