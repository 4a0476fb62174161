/*
 * Writes a starter list of two tasbihs as ordered JSON text into Prefs, provided that neither
 * storage key holds data yet.
 */
#include "tools_startup.h"

#include "core/l10n.h"
#include "base/ordered_json.h"
#include "core/prefs.h"

namespace {
bool holdsData(const QString &key)
{
    const QVariant v = Prefs::instance().value(key);
    if (!v.isValid())
        return false;
    // Lists are tested by type because a QStringList of several entries converts to an empty
    // string and would pass for no data.
    if (v.metaType().id() == QMetaType::QStringList)
        return !v.toStringList().isEmpty();
    const QString text = v.toString().trimmed();
    // A stored "[]" counts as empty, so a list saved without entries is seeded again.
    return !text.isEmpty() && text != QLatin1String("[]");
}

QVariant entry(const QString &title, const QString &type, int typeIndex)
{
    // Title and "Never" are stored already translated, so they keep the language that was active
    // at seeding.
    const L10n &l10n = L10n::instance();
    return QVariant::fromValue(OrderedJsonObject{
        {QStringLiteral("TasbihTitle"), l10n.tr(title)},
        {QStringLiteral("TashbihType"), type},
        {QStringLiteral("kkTashbihTypeIndex"), typeIndex},
        {QStringLiteral("TasbihLastRecited"), l10n.tr(QStringLiteral("Never"))},
        {QStringLiteral("TasbihTarget"), QStringLiteral("33")},
        {QStringLiteral("TasbihCount"), 0},
    });
}
} // namespace

void ToolsStartup::seedDefaultTasbihs()
{
    if (holdsData(QStringLiteral("ArrayTashbih")) || holdsData(QStringLiteral("Tasbihs_Local_Encoded")))
        return;
    const QVariantList list{entry(QStringLiteral("Kalima e Shahadat"), QStringLiteral("kalimas"), 1),
                            entry(QStringLiteral("Ar Rahman"), QStringLiteral("names_of_allah"), 0)};
    Prefs::instance().setString(QStringLiteral("ArrayTashbih"), QString::fromUtf8(OrderedJson::write(list)));
}
