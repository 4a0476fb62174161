/*
 * Holds the zakat form while it is edited, computes what is owed and stores the record. Fields are
 * addressed by text ids: "h" is the price, "d102" to "d119" the fixed amounts, "v2_0" and "n2_0"
 * the value and name of custom row 0 in section 2. Typed text enters through edited; fixed amounts
 * and the price count at once, custom rows when their field loses focus or on saving. Changes of
 * amounts end in _assignValueToVariable, which recomputes the result texts. ZakatFormModel
 * flattens sections and rows into one list and reads its texts back from the state.
 */
#include "add_zakat_state.h"
#include "base/log_categories.h"

#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "features/tools/tools_alert.h"
#include "features/tools/zakat/zakat_db.h"
#include "features/tools/zakat/zakat_format.h"
#include "platform/address_settings.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Sums of 64-bit amounts in 128 bits: no total of them can overflow.
__extension__ typedef __int128 Wide; // a GCC/Clang extension, hence the marker
__extension__ typedef unsigned __int128 UWide;

// Builds the decimal text digit by digit from the right, since QString::number takes no 128-bit
// integer: 120 yields "0", "20", "120". Zero needs its own branch because the loop would leave the
// text empty.
QString wideText(Wide value)
{
    if (value == 0)
        return u"0"_s;
    const bool negative = value < 0;
    // The sign is removed in unsigned arithmetic, because negating the smallest signed value would
    // overflow.
    UWide magnitude = negative ? -static_cast<UWide>(value) : static_cast<UWide>(value);
    QString digits;
    while (magnitude > 0) {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

const QRegularExpression &customFieldPattern()
{
    static const QRegularExpression pattern(u"^([vn])(\\d+)_(\\d+)$"_s);
    return pattern;
}
} // namespace

// Reads a whole number out of whatever a record, a JSON row or a text field holds, and gives 0
// when there is none. Fractions are cut, not rounded: 12.9 gives 12. Text counts up to its first
// non-digit, so "15 g" gives 15 and "abc" gives 0.
qint64 _longLongValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::trunc(value.toDouble());
        // Casting a double outside the 64-bit range is undefined behaviour. The upper bound is
        // 2^63, which no longer fits, hence >=; the lower bound -2^63 still fits, hence <.
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            return 0;
        return static_cast<qint64>(d);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // A larger unsigned value would turn negative in the conversion, so it counts as 0.
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? 0 : qint64(u);
    }
    default:
        break;
    }
    static const QRegularExpression leading(u"^\\s*[+-]?\\d+"_s);
    const auto match = leading.match(value.toString());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    // The pattern sets no limit on the number of digits; a number beyond 64 bits leaves ok false
    // and counts as 0.
    const qint64 parsed = match.captured(0).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

bool ZakatValueFormatter::accepts(const QString &before, const QString &after)
{
    // Shortening passes unchecked, so a text that already breaks the rules can still be deleted
    // step by step. Otherwise the new text needs to be at most 12 digits: a thirteenth digit is
    // refused, the empty text is accepted.
    if (after.size() < before.size())
        return true;
    static const QRegularExpression digits(u"^[0-9]*$"_s);
    return after.size() <= 12 && digits.match(after).hasMatch();
}

QValidator::State ZakatValueFormatter::validate(QString &input, int &) const
{
    return accepts(m_previous, input) ? Acceptable : Invalid;
}

// Assets and liabilities: the 18 fixed amounts by section, and every
// custom item (the last section's as liabilities, any list beyond it as
// assets).
static std::pair<Wide, Wide> totals(const std::array<qint64, 18> &values, const QList<QList<QVariantMap>> &customRows)
{
    Wide assets = 0;
    Wide liabilities = 0;
    for (const AddZakatState::FixedField &field : AddZakatState::fixedFields())
        (field.section == AddZakatState::kLiabilitySection ? liabilities : assets) += values[size_t(field.tag - 102)];
    // Row values may stem from stored JSON and have different types, so they go through
    // _longLongValue instead of being read as integers.
    for (int s = 0; s < customRows.size(); ++s) {
        for (const QVariantMap &row : customRows[s])
            (s == AddZakatState::kLiabilitySection ? liabilities : assets) += _longLongValue(row.value(u"value"_s));
    }
    return {assets, liabilities};
}

// ---------------------------------------------------------------------------

const std::array<AddZakatState::FixedField, 18> &AddZakatState::fixedFields()
{
    // Built once on first use. Position i ties together the database column, the section and the
    // tag 102 + i, and m_values is indexed by tag - 102. Reordering the amount columns therefore
    // shifts the sections too: position 13, tag 115, is the first liability.
    static const std::array<FixedField, 18> fields = [] {
        std::array<FixedField, 18> out;
        static constexpr int kSectionOf[18] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5};
        const auto &columns = ZakatDb::amountColumns();
        for (int i = 0; i < 18; ++i) {
            const QString &column = columns[size_t(i)];
            // This one column is shown under a different translation key; its value key stays the
            // column name, which records are read by.
            out[size_t(i)] = {kSectionOf[i], column == u"zakat_properties"_s ? u"properties"_s : column, 102 + i, column};
        }
        return out;
    }();
    return fields;
}

const QStringList &AddZakatState::sectionTitleKeys()
{
    static const QStringList keys{u"money"_s,       u"jewellery"_s, u"properties"_s,
                                  u"investments"_s, u"others"_s,    u"liabilities"_s};
    return keys;
}

QString AddZakatState::sectionTitle(int section)
{
    return L10n::instance().tr(sectionTitleKeys().value(section)).toUpper();
}

AddZakatState::AddZakatState(QObject *parent) : QObject(parent)
{
    // addCustomItem rejects a section without a list, so an empty one is created for each section
    // up front.
    for (int s = 0; s < kSections; ++s)
        m_customRows.append(QList<QVariantMap>());
    m_rows.rebuild();
}

AddZakatState::~AddZakatState() = default;

void AddZakatState::setArgs(const QVariant &args)
{
    m_args = AddZakatArgs::from(args);
    // The record brings its metal and price but not the header texts; start fills those from the
    // loaded price, so it belongs after this call.
    if (m_args.edit)
        _editModeAssignValues();
    m_rows.rebuild();
    emit argsChanged();
    emit changed();
}

qint64 AddZakatState::value(const QString &valueKey) const
{
    for (const FixedField &field : fixedFields()) {
        if (field.valueKey == valueKey)
            return m_values[size_t(field.tag - 102)];
    }
    return 0;
}

// Looks for the typed text first and falls back to the stored amount, so a field keeps what was
// typed: "007" stays on screen although it counts as 7. A fixed amount of 0 and a custom value
// below 1 show as an empty field, and an unknown id gives an empty text.
QString AddZakatState::fieldText(const QString &fieldId) const
{
    if (fieldId == u"h"_s)
        return m_priceText;
    if (const auto it = m_fieldTexts.constFind(fieldId); it != m_fieldTexts.constEnd())
        return *it;
    if (fieldId.startsWith(u'd')) {
        const int tag = fieldId.mid(1).toInt();
        if (tag >= 102 && tag <= 119) {
            const qint64 v = m_values[size_t(tag - 102)];
            return v == 0 ? QString() : QString::number(v);
        }
        return {};
    }
    const auto match = customFieldPattern().match(fieldId);
    if (!match.hasMatch())
        return {};
    const int s = match.captured(2).toInt();
    const int r = match.captured(3).toInt();
    // Ids carry positions, so one that outlives its row, or names a section that is not there, has
    // to be caught before the lists are indexed.
    if (s >= m_customRows.size() || r >= m_customRows[s].size())
        return {};
    const QVariantMap &row = m_customRows[s][r];
    if (match.captured(1) == u"n"_s)
        return row.value(u"name"_s).toString();
    const qint64 v = _longLongValue(row.value(u"value"_s));
    return v < 1 ? QString() : QString::number(v);
}

void AddZakatState::start()
{
    _updateHeaderState();
    emit changed();
    FirAnalytics::logEvent(u"zakat_detail_page_visit"_s);
}

// Gives custom fields numbers away from the fixed tags: "v2_3" becomes 2000 + 200 + 3 = 2203 and
// "n2_3" becomes 3203. Passed to _assignValueToVariable, they store no fixed amount and just
// trigger the recalculation.
int AddZakatState::customTag(const QString &fieldId)
{
    const auto match = customFieldPattern().match(fieldId);
    if (!match.hasMatch())
        return 0;
    const int base = match.captured(1) == u"v"_s ? 2000 : 3000;
    return base + 100 * match.captured(2).toInt() + match.captured(3).toInt();
}

void AddZakatState::edited(const QString &fieldId, const QString &text)
{
    // The price has its own text member and returns early, so it never enters m_fieldTexts, where
    // _clearCustomFields would erase it.
    if (fieldId == u"h"_s) {
        m_priceText = text;
        _assignValueToVariable(kPriceTag, _longLongValue(text));
        return;
    }
    m_fieldTexts.insert(fieldId, text);
    if (fieldId.startsWith(u'd'))
        _assignValueToVariable(fieldId.mid(1).toInt(), _longLongValue(text));
    else
        _assignValueToVariable(customTag(fieldId), 0); // custom texts count once committed
}

// Stores the amount the tag names, then recomputes every result text from scratch. A tag that is
// neither the price nor within 102 to 119, such as the 0 that several callers pass, changes no
// amount and serves as a plain recalculation. Assets of 10000 and liabilities of 2000 leave a net
// of 8000, which owes 200 once it reaches the threshold; a negative net is shown as 0 and owes
// nothing.
void AddZakatState::_assignValueToVariable(int tag, qint64 value)
{
    if (tag == kPriceTag)
        (m_nisabType == 1 ? m_silverPrice : m_goldPrice) = value;
    else if (tag >= 102 && tag <= 119)
        m_values[size_t(tag - 102)] = value;

    const auto [assets, liabilities] = totals(m_values, m_customRows);
    Wide net = assets - liabilities;
    double zakat = 0;
    if (net > 0)
        zakat = _zakatCalculationMethod(static_cast<double>(net));
    else
        net = 0;
    m_zakatText = formatFixed2(zakat);
    m_totalText = wideText(net);
    // While the price itself is typed its text stays as entered; rewriting it from the number
    // would turn an emptied field into "0" under the cursor.
    if (tag != kPriceTag)
        m_priceText = QString::number(currentPrice());
    m_thresholdText = formatFixed2(double(currentPrice()) * currentGrams());
    m_payableText = formatFixed2(zakat);
    emit changed();
}

double AddZakatState::_zakatCalculationMethod(double net) const
{
    // The threshold is cut to a whole number before the comparison, and a net equal to it already
    // owes. A product of 612.36 counts as 612, so a net of 612 owes 15.3.
    const double threshold = std::trunc(double(currentPrice()) * currentGrams());
    if (net < threshold)
        return 0;
    return net * 2.5 / 100;
}

void AddZakatState::_focusChanged(const QString &fieldId, bool hasFocus)
{
    if (hasFocus) {
        m_activeFieldId = fieldId;
    } else if (fieldId == m_activeFieldId) {
        _didEndEditing(fieldId);
        m_activeFieldId.clear();
    }
    emit changed();
}

// Moves the text of a custom field into its row. Fixed fields and the price do not match the
// pattern and are left alone, since edited has already counted them. A name changes no sum, so
// only a value triggers the recalculation.
void AddZakatState::_didEndEditing(const QString &fieldId)
{
    const auto match = customFieldPattern().match(fieldId);
    if (!match.hasMatch())
        return;
    const int s = match.captured(2).toInt();
    const int r = match.captured(3).toInt();
    if (s >= m_customRows.size() || r >= m_customRows[s].size())
        return;
    const QString text = fieldText(fieldId);
    if (match.captured(1) == u"n"_s) {
        m_customRows[s][r].insert(u"name"_s, text);
        return;
    }
    m_customRows[s][r].insert(u"value"_s, _longLongValue(text));
    _assignValueToVariable(customTag(fieldId), 0);
}

void AddZakatState::_endEditing()
{
    if (!m_activeFieldId.isEmpty()) {
        const QString id = m_activeFieldId;
        // Cleared before the commit and before focusCleared, so a focus loss reported in answer to
        // that signal finds no active field and commits nothing.
        m_activeFieldId.clear();
        _didEndEditing(id);
    }
    emit focusCleared();
    emit changed();
}

// Drops the typed texts of custom rows, whose ids are positions and may name another row after an
// insertion or removal. Fixed fields keep their texts, and an active fixed or price field stays
// active.
void AddZakatState::_clearCustomFields()
{
    for (auto it = m_fieldTexts.begin(); it != m_fieldTexts.end();) {
        if (it.key().startsWith(u'd'))
            ++it;
        else
            it = m_fieldTexts.erase(it);
    }
    if (!m_activeFieldId.startsWith(u'd') && m_activeFieldId != u"h"_s)
        m_activeFieldId.clear();
    // The generation is part of each row's swipe key, so "custom_2_0_4" becomes "custom_2_0_5" and
    // a new row at an old position is not taken for the previous one. It has to rise before the
    // rebuild, as views read the keys again on the model reset.
    ++m_customGeneration;
    m_rows.rebuild();
    emit customFieldsCleared();
}

void AddZakatState::_updateHeaderState()
{
    m_priceText = QString::number(currentPrice());
    m_thresholdText = formatFixed2(double(currentPrice()) * currentGrams());
    emit changed();
}

void AddZakatState::_headerBtnClicked(int nisab)
{
    if (nisab == m_nisabType || (nisab != 0 && nisab != 1))
        return;
    // Each metal keeps its own price, so switching back brings the earlier one up again. The
    // recalculation is needed because the other metal's threshold can change whether anything is
    // owed.
    m_nisabType = nisab;
    _updateHeaderState();
    _assignValueToVariable(0, 0);
}

QString AddZakatState::currencyCode()
{
    const QString code = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    // A locale without a territory, such as the C locale, has no currency code.
    return code.isEmpty() ? u"USD"_s : code;
}

QUrl AddZakatState::priceSearchUrl() const
{
    QString base = AddressSettings::value(AddressSettings::kWebSearchUrl);
    // Trailing slashes are removed so that exactly one separates the base from "search". The query
    // is encoded before the URL is parsed, its spaces becoming %20, and strict parsing makes a
    // malformed base an invalid URL, which _btnCheckRatesClicked tests for.
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString query = (m_nisabType == 1 ? u"silver"_s : u"gold"_s) + u" price per gram in "_s + currencyCode();
    return QUrl::fromEncoded(base.toUtf8() + "/search?q=" + QUrl::toPercentEncoding(query), QUrl::StrictMode);
}

void AddZakatState::_btnCheckRatesClicked()
{
    const QUrl url = priceSearchUrl();
    if (!url.isValid() || !ExternalLinks::instance().canOpenUrl(url)) {
        qCInfo(lcTools).noquote() << "AddZakatState: no application opens the price search";
        return;
    }
    ExternalLinks::instance().openUrl(url);
}

void AddZakatState::addCustomItem(int section, const QString &name, const QString &valueText)
{
    // An item without a name is dropped silently, whereas a value that cannot be read is accepted
    // and stored as 0.
    if (section < 0 || section >= m_customRows.size() || name.isEmpty())
        return;
    m_customRows[section].append(QVariantMap{{u"name"_s, name}, {u"value"_s, _longLongValue(valueText)}});
    _clearCustomFields();
    _assignValueToVariable(0, 0);
}

void AddZakatState::_btnAddRowClicked(int section)
{
    // The returned task is dropped on purpose of a plain slot call; a QCoro coroutine runs on to
    // its end without being awaited.
    addRow(section);
}

QCoro::Task<void> AddZakatState::addRow(int section)
{
    m_dialogName.clear();
    m_dialogValue.clear();
    emit dialogChanged();
    // The form can be destroyed while the alert is open, so after the wait no member is touched
    // until this guard has been checked.
    QPointer<AddZakatState> self(this);
    const L10n &l10n = L10n::instance();
    const QStringList buttons{l10n.tr(u"confirm"_s), l10n.tr(u"cancel"_s)};
    const QString title = l10n.tr(u"add_custom_item"_s);
    const int answer = co_await showToolsAlert(m_screen, buttons, title, 1, QString(), m_addItemContent);
    if (!self)
        co_return;
    // Index 0 is confirm. Cancel gives 1 and a vanished window -1, and both leave the rows
    // unchanged.
    if (answer == 0)
        addCustomItem(section, m_dialogName, m_dialogValue);
    m_dialogName.clear();
    m_dialogValue.clear();
    emit dialogChanged();
}

void AddZakatState::_deleteCustomRow(int section, int index)
{
    if (section < 0 || section >= m_customRows.size() || index < 0 || index >= m_customRows[section].size())
        return;
    // Rows behind the removed one move up, so "v2_1" becomes "v2_0"; _clearCustomFields then
    // discards the texts kept under the old ids.
    m_customRows[section].removeAt(index);
    _assignValueToVariable(0, 0);
    _clearCustomFields();
}

// Writes one inner array per section, empty ones included, because position is the only record of
// the section: an item of section 2 stands in the third array. _editModeAssignValues reads it back
// the same way.
QString AddZakatState::_customRowsJson() const
{
    QJsonArray sections;
    for (const QList<QVariantMap> &rows : m_customRows) {
        QJsonArray items;
        for (const QVariantMap &row : rows)
            items.append(QJsonObject::fromVariantMap(row));
        sections.append(items);
    }
    return QString::fromUtf8(QJsonDocument(sections).toJson(QJsonDocument::Compact));
}

QList<qint64> AddZakatState::_valueList() const
{
    return QList<qint64>(m_values.begin(), m_values.end());
}

void AddZakatState::_btnSaveZakatClicked()
{
    save();
}

QCoro::Task<void> AddZakatState::save()
{
    if (m_saving)
        co_return;
    // The custom field being typed in has not been counted yet; committing it first brings it into
    // the totals, the JSON and the texts stored below.
    _endEditing();
    const auto [assets, liabilities] = totals(m_values, m_customRows);
    QPointer<AddZakatState> self(this);
    // One positive side is enough, so a record holding nothing but liabilities can be saved.
    if (assets <= 0 && liabilities <= 0) {
        const QString title = L10n::instance().tr(u"zakat_calculator"_s);
        const QString message = L10n::instance().tr(u"zakat_enter_assets_and_liabilities"_s);
        co_await presentAlert(m_screen, title, message);
        co_return;
    }
    // Set before the first database wait, during which the event loop runs on and a second press
    // would otherwise store the record twice.
    m_saving = true;
    const QDateTime now = Clock::instance().now();
    // The flag carries a failure out of the handler, because C++ permits no co_await inside a
    // catch block and the alert has to be awaited.
    bool saved = true;
    try {
        if (m_args.edit) {
            co_await ZakatDb::update(_customRowsJson(), m_nisabType, currentPrice(), formatWeekYearDate(now, u"/"_s),
                                     m_totalText, _valueList(), m_zakatText,
                                     _longLongValue(m_args.dict.value(u"zakat_id"_s)));
        } else {
            co_await ZakatDb::insert(_customRowsJson(), m_nisabType, currentPrice(), formatWeekYearDate(now, u"-"_s),
                                     m_totalText, _valueList(), m_zakatText);
            FirAnalytics::logEvent(u"zakat_add_click"_s);
        }
    } catch (const std::exception &error) {
        qCWarning(lcTools).noquote() << "AddZakatState: save failed:" << error.what();
        saved = false;
    }
    // The form may be gone by the time the database answers; the write itself stands, but members
    // can no longer be used.
    if (!self)
        co_return;
    if (!saved) {
        // The page stays open with what was typed, and says why.
        m_saving = false;
        const QString title = L10n::instance().tr(u"zakat_calculator"_s);
        const QString message = L10n::instance().tr(u"zakat_save_failed"_s);
        co_await presentAlert(m_screen, title, message);
        co_return;
    }
    m_saving = false;
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
}

// Loads a stored record into the form. The totals are taken over as stored texts rather than
// recomputed, so they show the saved result until an edit triggers a recalculation.
void AddZakatState::_editModeAssignValues()
{
    const QVariantMap record = m_args.dict;
    for (const FixedField &field : fixedFields())
        m_values[size_t(field.tag - 102)] = _longLongValue(record.value(field.valueKey));
    m_totalText = record.value(u"total_assets"_s).toString();
    m_zakatText = record.value(u"zakat_amount"_s).toString();
    m_payableText = m_zakatText;
    const QVariant nisab = record.value(u"nisab_type"_s);
    // Silver is 1; any other stored value reads as gold, as the price does.
    m_nisabType = nisab.isValid() && !nisab.isNull() && _longLongValue(nisab) == 1 ? 1 : 0;
    const qint64 price = _longLongValue(record.value(u"price_per_gram"_s));
    // A record holds one price, that of its own metal; the other starts at 0 until it is entered.
    m_goldPrice = m_nisabType == 1 ? 0 : price;
    m_silverPrice = m_nisabType == 1 ? price : 0;

    const QVariant custom = record.value(u"custom_rows_json"_s);
    if (custom.typeId() != QMetaType::QString || custom.toString().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(custom.toString().toUtf8(), &error);
    // Unreadable custom rows cost only themselves: the fixed amounts, metal and price were
    // assigned above and stay loaded.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCInfo(lcTools).noquote() << "AddZakatState: custom rows of the record are not a JSON list; loaded without them";
        return;
    }
    QList<QList<QVariantMap>> sections;
    for (const QJsonValue &element : document.array()) {
        QList<QVariantMap> rows;
        // An element that is no array still adds an empty list, so later sections keep their
        // number: in [[a], 7, [b]] the row b stays in section 2.
        if (element.isArray()) {
            for (const QJsonValue &item : element.toArray()) {
                if (item.isObject())
                    rows.append(item.toObject().toVariantMap());
            }
        }
        sections.append(rows);
    }
    // Shorter lists are padded so that each section can take new items. Longer ones are not cut:
    // their extra rows stay in the totals and are written back on saving, though rebuild lists no
    // rows for them.
    while (sections.size() < kSections)
        sections.append(QList<QVariantMap>());
    m_customRows = sections;
}

// ---------------------------------------------------------------------------

int ZakatFormModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Lays out each section as a title row, its fixed fields and then its custom rows. The new list is
// finished before the reset begins, so views never see a half-built one.
void ZakatFormModel::rebuild()
{
    QList<Row> rows;
    const auto &fields = AddZakatState::fixedFields();
    for (int s = 0; s < AddZakatState::kSections; ++s) {
        rows.append({0, s, -1, -1, 0});
        QList<Row> body;
        for (int i = 0; i < int(fields.size()); ++i) {
            if (fields[size_t(i)].section == s)
                body.append({1, s, i, -1, 0});
        }
        const QList<QVariantMap> &custom = m_state->m_customRows.value(s);
        for (int r = 0; r < custom.size(); ++r)
            body.append({2, s, -1, r, 0});
        // Card positions are 0 for a lone row, 1 for the first, 2 for those between and 3 for the
        // last: three fixed fields and one custom row get 1, 2, 2, 3. They count within the
        // section body, without the title.
        for (int i = 0; i < body.size(); ++i)
            body[i].cardPosition = body.size() == 1 ? 0 : i == 0 ? 1 : i == body.size() - 1 ? 3 : 2;
        rows.append(body);
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant ZakatFormModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const QString sr = QString::number(row.section) + u'_' + QString::number(row.customIndex);
    switch (role) {
    case KindRole:
        return row.kind == 0 ? u"title"_s : row.kind == 1 ? u"fixed"_s : u"custom"_s;
    case SectionRole:
        return row.section;
    case LabelKeyRole:
        return row.kind == 1 ? AddZakatState::fixedFields()[size_t(row.fixedIndex)].labelKey
                             : AddZakatState::sectionTitleKeys().value(row.section);
    case TagRole:
        if (row.kind == 1)
            return AddZakatState::fixedFields()[size_t(row.fixedIndex)].tag;
        // The same number customTag gives for the row's value field, so the two formulas have to
        // change together.
        return row.kind == 2 ? 2000 + 100 * row.section + row.customIndex : 0;
    case FieldIdRole:
        if (row.kind == 1)
            return u"d"_s + QString::number(AddZakatState::fixedFields()[size_t(row.fixedIndex)].tag);
        return row.kind == 2 ? u"v"_s + sr : QString();
    case NameFieldIdRole:
        return row.kind == 2 ? u"n"_s + sr : QString();
    case TextRole:
        // Rows hold positions but no text; the field id is built first and the state asked for its
        // current text at each read.
        return row.kind == 0 ? QString() : m_state->fieldText(data(index, FieldIdRole).toString());
    case NameTextRole:
        return row.kind == 2 ? m_state->fieldText(u"n"_s + sr) : QString();
    case CardPositionRole:
        return row.cardPosition;
    case SwipeKeyRole:
        return row.kind == 2 ? u"custom_"_s + sr + u'_' + QString::number(m_state->m_customGeneration) : QString();
    case CustomIndexRole:
        return row.customIndex;
    case GapAboveRole:
        // Only titles carry a gap, and the first has none because nothing stands above it.
        return row.kind != 0 || row.section == 0 ? 0.0 : row.section == 5 ? 0.1 : 1.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZakatFormModel::roleNames() const
{
    return {{KindRole, "kind"},           {SectionRole, "section"},       {LabelKeyRole, "labelKey"},
            {TagRole, "tag"},             {FieldIdRole, "fieldId"},       {NameFieldIdRole, "nameFieldId"},
            {TextRole, "fieldText"},      {NameTextRole, "nameText"},     {CardPositionRole, "cardPosition"},
            {SwipeKeyRole, "swipeKey"},   {CustomIndexRole, "customIndex"}, {GapAboveRole, "gapAbove"}};
}
