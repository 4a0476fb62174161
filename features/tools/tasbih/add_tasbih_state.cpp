/*
 * Backs a form that creates or edits a tasbih record. setArgs fills the shown texts and a
 * key-value map, from a stored record or from defaults. Text edits pass through static rules that
 * compare the old text with the new, and the picker commits its row into the map. Saving checks
 * the texts, copies them into the map and hands it to the caller's onSave or, without one, to
 * TasbihManager.
 */
#include "add_tasbih_state.h"

#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "features/tools/tools_alert.h"
#include "services/fir_analytics.h"
#include "services/tasbih_manager.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr QChar kNoBreakSpace(0x00A0);

// Has no TasbihTitle entry: the title enters the map when its field loses focus or on save. Type
// index 0 and names_of_allah belong together, being the first of typeKeys().
QVariantMap addingMap()
{
    const L10n &l10n = L10n::instance();
    return {
        {u"TasbihTarget"_s, u"33"_s},
        {u"kkTashbihTypeIndex"_s, 0},
        {u"TashbihType"_s, u"names_of_allah"_s},
        {u"TasbihLastRecited"_s, l10n.tr(u"Never"_s)},
        {u"TasbihCount"_s, 0},
        {u"TasbihRound"_s, 1},
    };
}
} // namespace

AddTasbihState::AddTasbihState(QObject *parent) : QObject(parent)
{
    setArgs(QVariant());
}

const QStringList &AddTasbihState::typeKeys()
{
    static const QStringList keys{u"names_of_allah"_s, u"kalimas"_s, u"Verse/Surah"_s, u"durood"_s, u"general"_s};
    return keys;
}

QStringList AddTasbihState::typeLabels() const
{
    QStringList labels;
    for (const QString &key : typeKeys())
        labels << L10n::instance().tr(key);
    return labels;
}

QString AddTasbihState::toField(const QString &text)
{
    QString shown = text;
    return shown.replace(u' ', kNoBreakSpace);
}

QString AddTasbihState::fromField(const QString &text)
{
    QString plain = text;
    return plain.replace(kNoBreakSpace, u' ');
}

// "abcd" to "aXd" has prefix 1 and suffix 1, so it gives position 1, end 3 and inserted "X".
TextChange AddTasbihState::change(const QString &before, const QString &after)
{
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, or repeated letters would count twice: "aa" to
    // "aaa" has prefix 2, leaves no room for a suffix, and gives "a" inserted at 2.
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {int(prefix), int(before.size() - suffix), after.mid(prefix, after.size() - suffix - prefix)};
}

bool AddTasbihState::titleEditAccepted(const QString &before, const QString &after)
{
    // Back to plain spaces first, since the checks below know only u' ' and not the no-break space
    // the field holds.
    const TextChange edit = change(fromField(before), fromField(after));
    if (edit.inserted.isEmpty())
        return true;
    if (edit.inserted == u" " && edit.position == 0)
        return false;
    // The limit applies to where the insertion starts: position 14 passes, 15 is refused.
    if (edit.position > kTitleLimit - 1)
        return false;
    static const QRegularExpression allowed(u"^[A-Za-z0-9 ]*$"_s);
    return allowed.match(edit.inserted).hasMatch();
}

bool AddTasbihState::targetEditAccepted(const QString &before, const QString &after)
{
    // Deletions pass before the length is looked at, so a stored target longer than the limit can
    // still be shortened.
    if (change(before, after).inserted.isEmpty())
        return true;
    return after.size() <= kTargetLimit;
}

bool AddTasbihState::targetValid(const QString &target)
{
    // A blank text needs its own check, because a space also differs from "0" and would pass the
    // test below.
    if (target.trimmed().isEmpty())
        return false;
    return std::any_of(target.cbegin(), target.cend(), [](QChar c) { return c != u'0'; });
}

QString AddTasbihState::saveProblem(const QString &titleField, const QString &targetField)
{
    // The target is checked first, so its message is the one shown when both fields break a rule.
    if (!targetValid(targetField))
        return u"invalid target value"_s;
    if (titleField.isEmpty())
        return u"please_enter_tasbih_title"_s;
    return {};
}

// Replaces the whole form state. An edit whose index lies outside the list gets the defaults of a
// new tasbih, though editing() still reports true.
void AddTasbihState::setArgs(const QVariant &args)
{
    m_args = AddTasbihArgs::from(args);
    const L10n &l10n = L10n::instance();
    const QList<TasbihModel> &list = TasbihManager::shared().tasbihs();
    if (m_args.edit && m_args.index >= 0 && m_args.index < list.size()) {
        const TasbihModel &record = list[m_args.index];
        m_dict.clear();
        const OrderedJsonObject dictionary = record.toDictionary();
        // Every entry of the record is copied, so values that have no field in this form are still
        // in the map handed over on save.
        for (const auto &[key, value] : dictionary.entries())
            m_dict.insert(key, value);
        m_title = toField(l10n.tr(record.title));
        m_target = QString::number(record.target);
        m_typeLabel = l10n.tr(record.type);
    } else {
        m_dict = addingMap();
        // A lone no-break space marks a title not yet typed; editTitle looks for exactly this
        // value.
        m_title = QString(kNoBreakSpace);
        m_target = u"33"_s;
        m_typeLabel = l10n.tr(u"names_of_allah"_s);
    }
    // A row picked for the previous arguments must not carry over to these.
    m_chosen.reset();
    m_pickerShown = false;
    emit changed();
    emit titleFieldChanged();
    emit targetFieldChanged();
}

void AddTasbihState::start()
{
    FirAnalytics::logEvent(u"tasbih_add_page"_s);
}

int AddTasbihState::editTitle(const QString &text, int cursor)
{
    // Must be taken before m_title changes, as both the placeholder test and the cursor correction
    // need the difference from the old text.
    const TextChange edit = change(fromField(m_title), fromField(text));
    if (titleEditAccepted(m_title, text)) {
        QString next = toField(text);
        // The initial space stands in for a title: what is typed before it
        // takes its place instead of ending up around it.
        if (m_title == QString(kNoBreakSpace) && edit.position == 0 && !edit.inserted.isEmpty()
            && next.endsWith(kNoBreakSpace))
            next.chop(1);
        m_title = next;
    } else {
        // Typing "-" into "abc" gives "ab-c" with the cursor at 3; the refusal moves it back by
        // one to 2, where it was.
        cursor -= int(edit.inserted.size());
    }
    emit titleFieldChanged(); // a refused edit shows the old text again
    // Dropping the placeholder can shorten the text, and the default cursor of -1 has to end up at
    // 0.
    return std::clamp(cursor, 0, int(m_title.size()));
}

void AddTasbihState::editTarget(const QString &text)
{
    if (targetEditAccepted(m_target, text))
        m_target = text;
    emit targetFieldChanged();
}

void AddTasbihState::titleEditingEnded()
{
    m_dict.insert(u"TasbihTitle"_s, fromField(m_title));
}

void AddTasbihState::targetEditingEnded()
{
    m_dict.insert(u"TasbihTarget"_s, m_target);
}

void AddTasbihState::openPicker()
{
    bool ok = false;
    const QVariant stored = m_dict.value(u"kkTashbihTypeIndex"_s);
    int row = stored.toInt(&ok);
    if (!ok)
        row = 0;
    // The rows 0 to 4 match the five type keys; a stored index outside them opens at the nearest
    // end.
    m_pickerStart = std::clamp(row, 0, 4);
    // Rises on each opening, so an opening shows as a change even when the start row is the same
    // as before.
    ++m_pickerGeneration;
    m_pickerShown = true;
    emit changed();
}

void AddTasbihState::pickerScrolled(int row)
{
    // Other rows are ignored, which keeps m_chosen a valid index for pickerDone.
    if (row >= 0 && row < typeKeys().size())
        m_chosen = row;
}

void AddTasbihState::pickerDone()
{
    const int row = m_chosen.value_or(0);
    const QString label = L10n::instance().tr(typeKeys()[row]);
    m_typeLabel = label;
    m_dict.insert(u"kkTashbihTypeIndex"_s, row);
    m_dict.insert(u"TashbihType"_s, label);
    closePicker();
}

// Leaves the map and the label as they were; of the picker's methods only pickerDone writes them.
void AddTasbihState::pickerCancel()
{
    closePicker();
}

void AddTasbihState::closePicker()
{
    m_pickerShown = false;
    emit changed();
}

void AddTasbihState::save()
{
    saveNow();
}

// Gives true once the save went through. No member is touched after either alert is awaited, since
// this object may be gone by then; keep it so when adding steps.
QCoro::Task<bool> AddTasbihState::saveNow()
{
    const QString problem = saveProblem(m_title, m_target);
    if (!problem.isEmpty()) {
        co_await presentAlert(m_screen, QString(), L10n::instance().tr(problem));
        co_return false;
    }
    // Save can be pressed while a field still has the focus, so the texts are copied here as well
    // as when editing ends.
    m_dict.insert(u"TasbihTitle"_s, fromField(m_title));
    m_dict.insert(u"TasbihTarget"_s, m_target);
    bool kept = true;
    if (m_args.onSave) {
        // The callback does its own storing and answers false when the change was refused.
        kept = m_args.onSave(m_dict);
    } else if (std::optional<TasbihModel> record = TasbihModel::fromDictionary(m_dict)) {
        TasbihManager::shared().addTasbih(*record); // not awaited
        kept = TasbihManager::shared().lastChangeKept();
    }
    // Counts saves that passed the field rules, including those the store then refuses.
    FirAnalytics::logEvent(u"tasbih_add_click"_s);
    if (!kept) {
        // Nothing was stored: the editor stays open with what was typed.
        co_await presentAlert(m_screen, QString(), Prefs::refusedChangeMessage());
        co_return false;
    }
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
    co_return true;
}
