#include "settings_screen_state.h"

#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "services/fir_analytics.h"
#include "services/notification_service.h"

namespace {
QString trKey(const QString &key)
{
    return L10n::instance().tr(key);
}

int storedInt(const QString &key, int fallback)
{
    return Prefs::instance().getInt(key).value_or(fallback);
}

bool storedBool(const char *key, bool fallback)
{
    return Prefs::instance().getBool(QString::fromLatin1(key)).value_or(fallback);
}

// The verse time as "HH:mm"; a missing or unreadable part reads as 21 or 30.
QString verseTime()
{
    auto part = [](const char *key, int fallback) {
        bool ok = false;
        const int value = Prefs::instance().getString(QString::fromLatin1(key)).value_or(QString()).toInt(&ok);
        return ok ? value : fallback;
    };
    return QStringLiteral("%1:%2")
        .arg(part("selectedHours", 21), 2, 10, QLatin1Char('0'))
        .arg(part("selectedMin", 30), 2, 10, QLatin1Char('0'));
}

SettingsListModel::Entry header(int section, const char *image, const char *titleKey)
{
    SettingsListModel::Entry e;
    e.kind = QStringLiteral("header");
    e.section = section;
    e.image = QString::fromLatin1(image);
    e.title = trKey(QString::fromLatin1(titleKey));
    return e;
}

SettingsListModel::Entry valueRow(int section, int row, const QString &title, const QString &value)
{
    SettingsListModel::Entry e;
    e.kind = QStringLiteral("row");
    e.section = section;
    e.row = row;
    e.title = title;
    e.value = value;
    e.accessory = QStringLiteral("edit");
    return e;
}

SettingsListModel::Entry labelRow(int section, int row, const QString &label, const QString &accessory,
                                  const QString &control)
{
    SettingsListModel::Entry e;
    e.kind = QStringLiteral("row");
    e.section = section;
    e.row = row;
    e.label = label;
    e.accessory = accessory;
    e.control = control;
    return e;
}
} // namespace

// --- SettingsListModel ---

int SettingsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SettingsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry &e = m_entries.at(index.row());
    switch (role) {
    case KindRole: return e.kind;
    case SectionRole: return e.section;
    case RowRole: return e.row;
    case ImageRole: return e.image;
    case TitleRole: return e.title;
    case ValueRole: return e.value;
    case LabelRole: return e.label;
    case AccessoryRole: return e.accessory;
    case ControlRole: return e.control;
    case CheckedRole: return e.checked;
    case ControlTextRole: return e.controlText;
    case SegmentLabelsRole: return e.segmentLabels;
    case NameRole:
        return e.kind == QLatin1String("header")
            ? QStringLiteral("settingsHeader_%1").arg(e.section)
            : QStringLiteral("settingsRow_%1_%2").arg(e.section).arg(e.row);
    default: return {};
    }
}

QHash<int, QByteArray> SettingsListModel::roleNames() const
{
    return {{KindRole, "kind"},       {SectionRole, "section"},     {RowRole, "row"},
            {ImageRole, "image"},     {TitleRole, "title"},         {ValueRole, "value"},
            {LabelRole, "label"},     {AccessoryRole, "accessory"}, {ControlRole, "control"},
            {CheckedRole, "checked"}, {ControlTextRole, "controlText"},
            {SegmentLabelsRole, "segmentLabels"}, {NameRole, "name"}};
}

void SettingsListModel::setEntries(QList<Entry> entries)
{
    // Same shape: only the texts and controls change, delegates stay.
    const bool sameShape = entries.size() == m_entries.size()
        && std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(),
                      [](const Entry &a, const Entry &b) { return a.section == b.section && a.row == b.row; });
    if (sameShape) {
        m_entries = std::move(entries);
        if (!m_entries.isEmpty())
            emit dataChanged(index(0), index(int(m_entries.size()) - 1));
        return;
    }
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// --- SettingsScreenState ---

SettingsScreenState::SettingsScreenState(QObject *parent)
    : QObject(parent)
{
}

SettingsScreenState::~SettingsScreenState() = default;

void SettingsScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &SettingsScreenState::refresh);
    connect(&L10n::instance(), &L10n::languageChanged, this, &SettingsScreenState::refresh);
    rebuild();
    FirAnalytics::logEvent(QStringLiteral("setting_page_visit"));
}

void SettingsScreenState::refresh()
{
    rebuild();
}

bool SettingsScreenState::quranNotificationOn()
{
    return storedBool("Notification_Status_Quran", true);
}

int SettingsScreenState::rowCount(int section) const
{
    switch (section) {
    case PrayerSection: return 7;
    case NotificationSection: return quranNotificationOn() ? 4 : 3;
    case ThemeSection:
    case LanguageSection:
    case CalendarSection:
    case MosqueSection: return 1;
    default: return 0;
    }
}

void SettingsScreenState::rebuild()
{
    using namespace SettingsChoices;
    QList<SettingsListModel::Entry> list;

    list << header(ThemeSection, "setting_themecolor", "change_theme_color");
    {
        auto theme = labelRow(ThemeSection, 0, trKey(QStringLiteral("select_theme_color")), QStringLiteral("arrow"),
                              QStringLiteral("themeCircle"));
        list << theme;
    }

    list << header(LanguageSection, "setting_language", "change_language");
    list << valueRow(LanguageSection, 0, trKey(QStringLiteral("language")), L10n::instance().currentName());

    list << header(CalendarSection, "setting_calendar", "calendar_settings");
    list << valueRow(CalendarSection, 0, trKey(QStringLiteral("hijri_adjustment")),
                     trKey(hijriOptionKey(PrayerSettings::hijriAdjustDay())));

    list << header(PrayerSection, "setting_prayer", "prayer_time_settings");
    // The address is loaded with the location settings; empty until then.
    list << valueRow(PrayerSection, 0, trKey(QStringLiteral("location")), QString());
    for (int r = 0; r < Count; ++r) {
        const CalculationChoice &choice = of(Row(r));
        int stored = storedInt(choice.prefKey, choice.fallback);
        if (r == AdjustMethod && (stored < 0 || stored > 2)) {
            // The one calculation setting repaired when it is drawn.
            stored = 2;
            Prefs::instance().setInt(choice.prefKey, stored);
        }
        const QString key = itemAt(choice.optionKeys, stored);
        list << valueRow(PrayerSection, r + 1, trKey(choice.titleKey), key.isEmpty() ? QString() : trKey(key));
    }
    list << valueRow(PrayerSection, 6, trKey(QStringLiteral("suhoor_time_(Imsak)")),
                     itemAt(arrImsakMinutes(), PrayerSettings::imsakTimeDiff()) + QLatin1Char(' ')
                         + trKey(QStringLiteral("before_fajr")));

    list << header(NotificationSection, "notification_bell", "manage_notification");
    {
        auto prayer = labelRow(NotificationSection, 0, trKey(QStringLiteral("prayer_notification_setting")), {},
                               QStringLiteral("switch"));
        prayer.checked = PrayerSettings::isPrayerNotificationOn() ? 1 : 0;
        list << prayer;
        auto quran = labelRow(NotificationSection, 1, trKey(QStringLiteral("quran_notification_setting")), {},
                              QStringLiteral("switch"));
        quran.checked = quranNotificationOn() ? 1 : 0;
        list << quran;
        int row = 2;
        if (quranNotificationOn()) {
            auto time = labelRow(NotificationSection, row++, trKey(QStringLiteral("choose_quran_notification_time")),
                                 {}, QStringLiteral("time"));
            time.controlText = verseTime();
            list << time;
        }
        list << labelRow(NotificationSection, row, trKey(QStringLiteral("Choose Notification Sound")),
                         QStringLiteral("edit"), {});
    }

    list << header(MosqueSection, "mosques_finder_setting", "mosque_setting");
    {
        auto distance = labelRow(MosqueSection, 0, trKey(QStringLiteral("distance")), {}, QStringLiteral("segmented"));
        distance.checked = PrayerSettings::distanceType() == QLatin1String("1") ? 1 : 0;
        distance.segmentLabels = {trKey(QStringLiteral("km")), trKey(QStringLiteral("mile"))};
        list << distance;
    }

    m_rows.setEntries(std::move(list));
}

void SettingsScreenState::select(int section, int row)
{
    switch (section) {
    case ThemeSection:
        emit routeRequested(QStringLiteral("themeColor"), true);
        return;
    case LanguageSection:
        openPicker(PickerLanguage, std::max(0, L10n::instance().currentIndex()));
        return;
    case CalendarSection:
        showHijriSheet();
        return;
    case PrayerSection:
        if (row >= 1 && row <= 5)
            emit sheetRequested(row - 1, sheetTitle(row - 1), sheetLabels(row - 1));
        else if (row == 6)
            openPicker(PickerImsak, PrayerSettings::imsakTimeDiff());
        // Row 0, the location, is handled with the location settings.
        return;
    default:
        // Notification rows act through their controls; the sound row and the
        // distance control belong to the notification and distance settings.
        return;
    }
}

QString SettingsScreenState::sheetTitle(int sheet)
{
    if (sheet == SheetHijri)
        return trKey(QStringLiteral("hijri_adjustment"));
    if (sheet < 0 || sheet >= SettingsChoices::Count)
        return {};
    return trKey(SettingsChoices::of(SettingsChoices::Row(sheet)).titleKey);
}

QStringList SettingsScreenState::sheetLabels(int sheet)
{
    QStringList keys;
    if (sheet == SheetHijri)
        keys = SettingsChoices::hijriOptionKeys();
    else if (sheet >= 0 && sheet < SettingsChoices::Count)
        keys = SettingsChoices::of(SettingsChoices::Row(sheet)).optionKeys;
    QStringList labels;
    for (const QString &key : std::as_const(keys))
        labels << trKey(key);
    return labels;
}

void SettingsScreenState::showHijriSheet()
{
    // Pin the flag so that the offset shown now stays the one in force
    // whatever the region's default later becomes.
    const int current = PrayerSettings::hijriAdjustDay();
    const int regionalDefault = PrayerSettings::_isSouthAsia() ? -1 : 0;
    Prefs::instance().setBool(QStringLiteral("changeHijri"), current != regionalDefault);
    emit sheetRequested(SheetHijri, sheetTitle(SheetHijri), sheetLabels(SheetHijri));
}

void SettingsScreenState::choose(int sheet, int index)
{
    if (sheet == SheetHijri) {
        if (index >= 0 && index < SettingsChoices::hijriOptionKeys().size())
            chooseHijri(index);
        return;
    }
    if (sheet < 0 || sheet >= SettingsChoices::Count)
        return;
    const auto row = SettingsChoices::Row(sheet);
    if (index < 0 || index >= SettingsChoices::of(row).optionKeys.size())
        return;
    chooseCalculation(row, index);
}

void SettingsScreenState::chooseCalculation(SettingsChoices::Row row, int index)
{
    const CalculationChoice &choice = SettingsChoices::of(row);
    const auto logChoice = [&] {
        FirAnalytics::logEvent(choice.event, {{choice.eventParameter, itemAt(choice.analyticsValues, index)}});
    };
    switch (row) {
    case SettingsChoices::CalculationMethod:
    case SettingsChoices::DaylightSaving:
        Prefs::instance().setInt(choice.prefKey, index);
        logChoice();
        store();
        return;
    case SettingsChoices::JuristicMethod:
    case SettingsChoices::AdjustMethod:
        logChoice();
        Prefs::instance().setInt(choice.prefKey, index);
        store();
        return;
    case SettingsChoices::TimeFormat:
        // The reminders' texts carry the times in the chosen format: they
        // are queued again directly as well as through settingsStored.
        Prefs::instance().setInt(choice.prefKey, index);
        PrayerSettings::storeSettingData();
        NotificationService::reschedulePrayerNotifications();
        rebuild();
        return;
    case SettingsChoices::Count:
        return;
    }
}

void SettingsScreenState::chooseHijri(int index)
{
    const int offset = index - 2;
    PrayerSettings::setHijriAdjustDay(offset);
    FirAnalytics::logEvent(QStringLiteral("hijari_adjustment_change"),
                           {{QStringLiteral("Hijari Days"), QString::number(offset)}});
    store();
}

void SettingsScreenState::store()
{
    PrayerSettings::storeSettingData();
    rebuild();
}

// --- wheel picker ---

QStringList SettingsScreenState::pickerEntries() const
{
    switch (m_pickerKind) {
    case PickerImsak: return arrImsakMinutes();
    case PickerLanguage: return L10n::displayNames();
    default: return {};
    }
}

void SettingsScreenState::setPendingPickerIndex(int index)
{
    if (m_pendingPickerIndex == index)
        return;
    m_pendingPickerIndex = index;
    emit pendingPickerIndexChanged();
}

void SettingsScreenState::openPicker(int kind, int index)
{
    if (kind != PickerImsak && kind != PickerLanguage)
        return;
    m_pickerKind = kind;
    m_pickerShown = true;
    m_pickerOpenIndex = index;
    ++m_pickerSerial;
    setPendingPickerIndex(index);
    emit pickerChanged();
}

void SettingsScreenState::pickerCancel()
{
    m_pickerShown = false;
    emit pickerChanged();
}

void SettingsScreenState::pickerDone()
{
    if (!m_pickerShown)
        return;
    m_pickerShown = false;
    emit pickerChanged();
    if (m_pickerKind == PickerImsak) {
        PrayerSettings::setImsakTimeDiff(m_pendingPickerIndex);
        store();
    }
    // The language wheel's choice is applied by the language settings.
}
