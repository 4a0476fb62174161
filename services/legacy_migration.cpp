/*
 * Copies typed entries from a host export into Prefs, guarded by a stored flag. migrateIfNeeded
 * reads the export over a channel, flattens it with merged, passes each entry's type name "t" and
 * value "v" through convert and stores what comes back. A failed read or an export of the wrong
 * shape returns before the flag is set, while a single bad entry is logged and skipped and does
 * not hold the flag back.
 */
#include "legacy_migration.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "base/variant_number.h"
#include "platform/host_channels.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

namespace {
const QString kFlag = QStringLiteral("LegacyDefaultsMigrated");


// A JSON value written as text, then read as a real number.
std::optional<double> realOf(const QJsonValue &value)
{
    QString text;
    if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    else if (value.isString())
        text = value.toString().trimmed();
    else
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // The text parser also accepts "inf" and "nan", which cannot serve as coordinates.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Fixed notation keeps exponents out of the stored pair: 0.00001 stays "0.00001" instead of
// turning into "1e-05".
QString decimal(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

// "lat,long" of a manual place exported as JSON; the text itself when it
// holds no usable pair.
QVariant manualLocation(const QString &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON: ") + parseError.errorString();
        return {};
    }
    // Valid JSON of another shape, such as [21.4, 39.8], is kept as text; only text that does not
    // parse is an error and stays unstored.
    if (!doc.isObject())
        return text;
    const QJsonObject object = doc.object();
    const auto lat = realOf(object.value(QStringLiteral("lat")));
    const auto lng = realOf(object.value(QStringLiteral("long")));
    if (!lat || !lng)
        return text;
    return decimal(*lat) + QLatin1Char(',') + decimal(*lng);
}

// The export as one map: a "group" and "standard" pair is merged, the app
// group's values replacing the standard store's.
QVariantMap merged(const QVariantMap &exported)
{
    const QVariant group = exported.value(QStringLiteral("group"));
    const QVariant standard = exported.value(QStringLiteral("standard"));
    // A third key, or a half that is not a map, means the export is already flat and is returned
    // unchanged.
    if (exported.size() != 2 || group.typeId() != QMetaType::QVariantMap
        || standard.typeId() != QMetaType::QVariantMap)
        return exported;
    QVariantMap all = standard.toMap();
    const QVariantMap groupValues = group.toMap();
    for (auto it = groupValues.cbegin(); it != groupValues.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}
} // namespace

QVariant LegacyMigration::convert(const QString &key, const QString &type, const QVariant &value, QString *error)
{
    const auto fail = [error](const QString &message) {
        *error = message;
        return QVariant();
    };
    if (type == QLatin1String("bool")) {
        // The type must match exactly: a number 1 or a text "true" is refused rather than
        // converted.
        if (value.typeId() != QMetaType::Bool)
            return fail(QStringLiteral("not a bool"));
        return value.toBool();
    }
    if (type == QLatin1String("int") || type == QLatin1String("double")) {
        if (!isNumericVariant(value) || !std::isfinite(value.toDouble()))
            return fail(QStringLiteral("not a number"));
        const double number = value.toDouble();
        // This one key keeps its fraction even under type "int": 5.5 stays 5.5, where another key
        // would get 5.
        if (type == QLatin1String("double") || key == QLatin1String("TimeZoneHourDifference"))
            return number;
        // Checked before the cast, because casting a double outside the int range is undefined.
        // The bounds allow for the truncation below: 2147483647.9 passes and gives 2147483647, and
        // -2147483648.5 passes and gives -2147483648.
        if (number >= 2147483648.0 || number <= -2147483649.0)
            return fail(QStringLiteral("out of the integer range"));
        return int(std::trunc(number));
    }
    if (type == QLatin1String("strings")) {
        if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
            return fail(QStringLiteral("not a list"));
        QStringList texts;
        for (const QVariant &item : value.toList()) {
            if (item.typeId() != QMetaType::QString)
                return fail(QStringLiteral("not a list of texts"));
            texts.append(item.toString());
        }
        return texts;
    }
    if (type == QLatin1String("json") || type == QLatin1String("date") || type == QLatin1String("string")) {
        if (value.typeId() != QMetaType::QString)
            return fail(QStringLiteral("not a text"));
        if (type == QLatin1String("json") && key == QLatin1String("Manual_Location"))
            return manualLocation(value.toString(), error);
        return value.toString();
    }
    return {}; // an unknown type: nothing to store
}

QCoro::Task<void> LegacyMigration::migrateIfNeeded()
{
    Prefs &prefs = Prefs::instance();
    if (prefs.getBool(kFlag).value_or(false))
        co_return;
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(
        QStringLiteral("sumavel/legacy_defaults"), QStringLiteral("read"));
    if (!reply.ok()) {
        qCWarning(lcData).noquote() << QStringLiteral("LegacyMigration: ") + reply.error;
        co_return;
    }
    // An empty reply passes this test, becomes an empty map and so ends the migration with nothing
    // copied.
    if (reply.value.isValid() && !reply.value.isNull() && reply.value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcData).noquote() << "LegacyMigration: the export is not a map";
        co_return;
    }
    static const QSet<QString> neverImported{QStringLiteral("UserLastLocation"), QStringLiteral("UserLastSavedLocation"),
                                             QStringLiteral("savedOfferImage")};
    const QVariantMap all = merged(reply.value.toMap());
    int copied = 0;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString &key = it.key();
        // Skipping stored keys also makes a second run harmless when the first one was interrupted
        // before the flag was set.
        if (neverImported.contains(key) || prefs.contains(key))
            continue;
        const QVariantMap entry = it.value().toMap();
        const QVariant type = entry.value(QStringLiteral("t"));
        if (it.value().typeId() != QMetaType::QVariantMap || type.typeId() != QMetaType::QString) {
            qCWarning(lcData).noquote() << QStringLiteral("LegacyMigration: ") + key + QStringLiteral(": not a typed entry, skipped");
            continue;
        }
        const QString typeName = type.toString();
        QString error;
        const QVariant value = convert(key, typeName, entry.value(QStringLiteral("v")), &error);
        // A refused store is turned into an error so that it shares the warning below with the
        // conversion errors.
        if (error.isEmpty() && value.isValid() && !prefs.setValue(key, value))
            error = QStringLiteral("not stored");
        if (!error.isEmpty()) {
            qCWarning(lcData).noquote() << QStringLiteral("LegacyMigration: ") + key + QStringLiteral(" (") + typeName + QStringLiteral("): ") + error;
            continue;
        }
        ++copied;
    }
    // Set after the loop, so a process that ends halfway runs the import again at its next start.
    prefs.setBool(kFlag, true);
    qCInfo(lcData).noquote() << QStringLiteral("LegacyMigration: copied ") + QString::number(copied) + QStringLiteral(" native values");
}

QCoro::Task<void> LegacyMigration::scheduleMigratedAlarms()
{
    co_return;
}
