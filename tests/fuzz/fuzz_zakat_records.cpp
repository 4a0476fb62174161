// A stored zakat record opened for editing: its amounts, nisab, price and
// custom rows.
#include "fuzz_support.h"

#include "features/tools/tools_routes.h"
#include "features/tools/zakat/add_zakat_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (!document.isObject())
        return 0;
    AddZakatArgs args;
    args.dict = document.object().toVariantMap();
    args.hasDict = true;
    args.edit = true;
    // A new state for each input, so its amounts and rows do not carry over from the run before.
    AddZakatState state;
    state.setArgs(QVariant::fromValue(args));
    const QMetaObject *meta = state.metaObject();
    // Starting at propertyOffset() skips the properties inherited from base classes. Each read
    // goes through the property's own read accessor, so a newly declared property is covered
    // without a change here.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        meta->property(i).read(&state);
    QAbstractItemModel *rows = state.rows();
    // The roles come from the model itself, so a role left out of roleNames() is not read.
    const QList<int> roles = rows->roleNames().keys();
    for (int row = 0; row < rows->rowCount(); ++row) {
        for (const int role : roles)
            rows->data(rows->index(row, 0), role);
    }
    return 0;
}
