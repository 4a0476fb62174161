// The cloud documents' typed values as the REST service answers them.
#include "fuzz_support.h"

#include "platform/cloud/cloud_value.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    // Malformed text gives a null document, which is no object either, so this one test turns away
    // both that and a top-level array.
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    bool ok = false;
    const QVariant value = CloudValue::decode(object, &ok);
    if (ok)
        CloudValue::encode(value);
    // A missing or non-object "fields" becomes an empty object, so decodeFields and encodeFields
    // run for every input that reaches here.
    const QVariantMap fields = CloudValue::decodeFields(object.value(QStringLiteral("fields")).toObject());
    CloudValue::encodeFields(fields);
    bool stamped = false;
    CloudValue::parseTimestamp(object.value(QStringLiteral("updateTime")).toString(), &stamped);
    return 0;
}
