/*
 * Turns the text of one preference into alarm records and back. Loading narrows in steps, from
 * preference to text to JSON to list to objects, and a failed step ends it with an empty list.
 * Saving goes the other way with the whole list at once. No state is kept between calls, so each
 * load reads the preference again.
 */
#include "alarm_store.h"
#include "base/log_categories.h"

#include "core/prefs.h"

#include <QDebug>

using namespace Qt::StringLiterals;

QList<OrderedJsonObject> AlarmStore::load()
{
    const Prefs &prefs = Prefs::instance();
    const QString key = QLatin1String(kKey);
    if (!prefs.contains(key))
        return {};
    const std::optional<QString> stored = prefs.getString(key);
    if (!stored) {
        qCWarning(lcPrayer).noquote() << u"AlarmStore: MyAlarms is not a text; no alarms read"_s;
        return {};
    }
    // An empty text counts as no alarms and returns before the parser, so it logs no warning.
    if (stored->isEmpty())
        return {};
    QString error;
    const std::optional<QVariant> value = OrderedJson::read(stored->toUtf8(), &error);
    if (!value) {
        qCWarning(lcPrayer).noquote() << u"AlarmStore: MyAlarms is not JSON ("_s + error + u"); no alarms read"_s;
        return {};
    }
    if (value->metaType().id() != QMetaType::QVariantList) {
        qCWarning(lcPrayer).noquote() << u"AlarmStore: MyAlarms is not a list; no alarms read"_s;
        return {};
    }
    QList<OrderedJsonObject> alarms;
    // Skipped elements close up: [{…}, 5, {…}] gives two records, and saving that list drops the 5
    // for good.
    for (const QVariant &element : value->toList()) {
        if (element.metaType() == QMetaType::fromType<OrderedJsonObject>())
            alarms << element.value<OrderedJsonObject>();
    }
    return alarms;
}

bool AlarmStore::save(const QList<OrderedJsonObject> &alarms)
{
    QVariantList list;
    for (const OrderedJsonObject &alarm : alarms)
        list << QVariant::fromValue(alarm);
    return Prefs::instance().setString(QLatin1String(kKey), QString::fromUtf8(OrderedJson::write(list)));
}
