/*
 * Builds the settings list from the stored preferences and turns taps on it into stored changes. A
 * tap goes through select() to a sheet, a wheel picker or an overlay; the answer returns through
 * choose(), pickerDone() or soundDone(), is written to the store, and rebuild() draws the list
 * again from what the store holds. Many writes pass through kept(), which redraws and alerts when
 * the store refuses them. Address lookups are coroutines that can outlive the page, so they hold a
 * shared flag and test it before touching the page again. Changes that go through reload() also
 * schedule a delayed write of the settings log.
 */
#include "settings_screen_state.h"

#include "location_settings.h"
#include "place_search_client.h"
#include "settings_log.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/route_args.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/audio_player.h"
#include "services/fir_analytics.h"
#include "services/notification_service.h"
#include "services/widget_bridge.h"

#include <QDebug>

namespace {
QString trKey(const QString &key)
{
    return L10n::instance().tr(key);
}

// The fallback stands in for a missing key only; a stored number that is out of range comes back
// as it is, so callers check the range themselves.
int storedInt(const QString &key, int fallback)
{
    return Prefs::instance().getInt(key).value_or(fallback);
}

bool storedBool(const char *key, bool fallback)
{
    return Prefs::instance().getBool(QString::fromLatin1(key)).value_or(fallback);
}

// One part of the stored verse time; a missing or unreadable part reads
// as its default (21 or 30).
int versePart(const char *key, int fallback)
{
    bool ok = false;
    const int value = Prefs::instance().getString(QString::fromLatin1(key)).value_or(QString()).toInt(&ok);
    return ok ? value : fallback;
}

// The verse time as "HH:mm".
QString verseTime()
{
    // Each part is padded to two digits with zeros: 7 and 5 give "07:05".
    return QStringLiteral("%1:%2")
        .arg(versePart("selectedHours", 21), 2, 10, QLatin1Char('0'))
        .arg(versePart("selectedMin", 30), 2, 10, QLatin1Char('0'));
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
    // The list is flat: a valid parent is one of the rows, and rows have no children.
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
        // The name follows the position, not the meaning: settingsRow_4_2 is the verse time while
        // the verse notification is on, and the sound row while it is off.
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
    // Only the entries that come or go between the unchanged head and tail
    // of the list are removed and inserted; the others keep their delegates
    // and take their new texts and controls. A reset would scroll the view
    // back to its top under the user's finger (a switch that adds a row).
    const auto same = [](const Entry &a, const Entry &b) {
        // Two entries match when they sit at the same section and row and draw the same kind of
        // control. Texts and checked states are left out on purpose: a change in those needs
        // dataChanged, not a new delegate.
        return a.kind == b.kind && a.section == b.section && a.row == b.row && a.control == b.control
               && a.accessory == b.accessory;
    };
    const qsizetype oldCount = m_entries.size();
    const qsizetype newCount = entries.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && same(m_entries.at(head), entries.at(head)))
        ++head;
    qsizetype tail = 0;
    // The bounds stop the tail from counting entries the head already holds. For two identical
    // lists the head takes them all and the tail stays 0, so the counts below cannot turn
    // negative.
    while (tail < oldCount - head && tail < newCount - head
           && same(m_entries.at(oldCount - 1 - tail), entries.at(newCount - 1 - tail)))
        ++tail;
    // Example: switching the verse off shrinks the list from 21 entries to 20. The head matches 17
    // entries; the tail matches 2, the mosque header and its row, because the sound row moved from
    // row 3 to row 2. So entries 17 and 18 are removed and one is inserted at 17.
    if (oldCount - head - tail > 0) {
        beginRemoveRows({}, int(head), int(oldCount - tail - 1));
        m_entries.remove(head, oldCount - head - tail);
        endRemoveRows();
    }
    if (newCount - head - tail > 0) {
        beginInsertRows({}, int(head), int(newCount - tail - 1));
        // Blank entries open the gap and are filled before endInsertRows(), so a view that reads
        // the new rows on that signal finds their contents.
        m_entries.insert(head, newCount - head - tail, Entry{});
        for (qsizetype i = head; i < newCount - tail; ++i)
            m_entries[i] = entries.at(i);
        endInsertRows();
    }
    // The list already has its new length here, so this only swaps in the fresh texts and states
    // of the kept head and tail. The two signals below announce them, and each is skipped when its
    // range is empty, since it would name invalid indexes.
    m_entries = std::move(entries);
    if (head > 0)
        emit dataChanged(index(0), index(int(head) - 1));
    if (tail > 0)
        emit dataChanged(index(int(newCount - tail)), index(int(newCount) - 1));
}

// --- AthanSoundListModel ---

int AthanSoundListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(athanSounds().size());
}

QVariant AthanSoundListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= athanSounds().size())
        return {};
    const AthanSound &sound = athanSounds().at(index.row());
    switch (role) {
    case DisplayNameRole: return sound.displayName;
    case FileNameRole: return sound.fileName;
    // With no marked file, no row is marked; the test on the optional comes first so that an empty
    // one is not dereferenced.
    case MarkedRole: return m_marked && *m_marked == sound.fileName;
    default: return {};
    }
}

QHash<int, QByteArray> AthanSoundListModel::roleNames() const
{
    return {{DisplayNameRole, "displayName"}, {FileNameRole, "fileName"}, {MarkedRole, "marked"}};
}

void AthanSoundListModel::setMarked(const std::optional<QString> &fileName)
{
    m_marked = fileName;
    // The sounds themselves do not change, so just the mark is announced, for the old and the new
    // row alike.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {MarkedRole});
}

// --- SettingsScreenState ---

SettingsScreenState::SettingsScreenState(QObject *parent)
    : QObject(parent), m_logTimer(TimerSource::instance().create(this))
{
    connect(m_logTimer, &PauseTimer::timeout, this, &SettingsScreenState::writeLog);
}

// The flag is cleared first. Suspended coroutines own a share of it, so they can still read it
// once this object is gone. A page that was never started stops at the check below and writes no
// log.
SettingsScreenState::~SettingsScreenState()
{
    *m_alive = false;
    if (m_player)
        m_player->release();
    if (!m_started)
        return;
    // The page's end: the pending write happens now. The device part may
    // answer later; the text of the settings is taken at once.
    m_logTimer->stop();
    SettingsLog::write(m_address);
}

void SettingsScreenState::setShown(bool shown)
{
    // Hiding the page stops nothing: listeners and a pending log write go on, and a later showing
    // finds start() already done.
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown)
        start();
}

void SettingsScreenState::start()
{
    // A second run would connect the listeners twice, and each change would then redraw the list
    // twice.
    if (m_started)
        return;
    m_started = true;
    m_pendingSound = Prefs::instance().getString(QStringLiteral("Alaram_Selected_Sound"));
    m_sounds.setMarked(m_pendingSound);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &SettingsScreenState::refresh);
    connect(&L10n::instance(), &L10n::languageChanged, this, &SettingsScreenState::refresh);
    // The returned task is dropped and the coroutine runs on by itself. That is why loadAddress()
    // has to guard its own access to the page.
    connect(&LocationService::locationChanged(), &CounterNotifier::changed, this, [this] { loadAddress(); });
    // The list is drawn before the address is looked up, so the page shows its rows at once and
    // the location row is filled in by the refresh() at the end of loadAddress().
    rebuild();
    loadAddress();
    FirAnalytics::logEvent(QStringLiteral("setting_page_visit"));
}

void SettingsScreenState::setAddress(const std::optional<QString> &address)
{
    if (m_address == address)
        return;
    m_address = address;
    // The address is handed to the log before the signal goes out. An absent address and an empty
    // one count as different here, although address() returns an empty string for both.
    SettingsLog::rememberAddress(address);
    emit addressChanged();
}

QCoro::Task<void> SettingsScreenState::loadAddress()
{
    // This copy lives in the coroutine's frame. After a co_await the page may be destroyed, and
    // reading m_alive through it would already be an access to freed memory.
    const std::shared_ptr<bool> alive = m_alive;
    const GeoPosition here = LocationService::instance().currentLocation();
    if (PrayerSettings::isAutoLocation()) {
        const auto found = co_await fullAddress(here.latitude, here.longitude);
        // Without an answer the address shown so far stays as it is.
        if (!found)
            co_return;
        // The widget is updated even if the page has ended meanwhile; only the members below need
        // a living page.
        WidgetBridge::updateLocation(*found);
        if (*alive) {
            setAddress(found);
            refresh();
        }
        co_return;
    }
    setAddress(Prefs::instance().getString(QStringLiteral("ManualLocationAddress")));
    // The stored manual address is preferred, and the geocoder is asked only when that is missing
    // or empty. No check of the flag is needed above, as nothing has been awaited yet on this
    // path.
    if (!m_address || m_address->isEmpty()) {
        const auto found = co_await fullAddress(here.latitude, here.longitude);
        if (found) {
            WidgetBridge::updateLocation(*found);
            if (*alive)
                setAddress(found);
        }
    }
    if (*alive)
        refresh();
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
    // The verse time row exists only while the verse notification is on. These counts must agree
    // with what rebuild() lists, because select() finds the sound row as the last of its section.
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
    // The address arrives from the geocoder; empty until then.
    list << valueRow(PrayerSection, 0, trKey(QStringLiteral("location")), address());
    for (int r = 0; r < Count; ++r) {
        // Row 0 is the location, so choice r is drawn at row r + 1, and select() subtracts the one
        // again: a tap on row 3 opens sheet 2.
        const CalculationChoice &choice = of(Row(r));
        int stored = storedInt(choice.prefKey, choice.fallback);
        if (r == AdjustMethod && (stored < 0 || stored > 2)) {
            // The one calculation setting repaired when it is drawn.
            stored = 2;
            // Written directly and not through kept(): on a refused write kept() reloads, which
            // would come back into this method and repeat for as long as the store refused.
            Prefs::instance().setInt(choice.prefKey, stored);
        }
        // An empty key is drawn as an empty value and not looked up as a translation.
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
        // The time row takes number 2 when it is listed and moves the sound row to 3; otherwise
        // the sound row itself is number 2.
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
        // A stored "1" selects the mile segment; other values read as km.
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
        emit themeColorRequested();
        return;
    case LanguageSection:
        // A negative index, for a language that is not in the list, opens the wheel at its first
        // entry.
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
        else if (row == 0)
            emit sheetRequested(SheetLocation, sheetTitle(SheetLocation), sheetLabels(SheetLocation));
        return;
    case NotificationSection:
        // The sound row is the last one; the others act through their controls.
        if (row == rowCount(NotificationSection) - 1) {
            m_soundOverlayShown = true;
            m_sounds.setMarked(m_pendingSound);
            emit soundOverlayChanged();
        }
        return;
    default:
        // The distance row acts through its control.
        return;
    }
}

QString SettingsScreenState::sheetTitle(int sheet)
{
    // The Hijri and location sheets are tested first because the remaining sheet numbers double as
    // SettingsChoices::Row values. An unknown number gives an empty title here and no labels in
    // sheetLabels().
    if (sheet == SheetHijri)
        return trKey(QStringLiteral("hijri_adjustment"));
    if (sheet == SheetLocation)
        return trKey(QStringLiteral("select_location"));
    if (sheet < 0 || sheet >= SettingsChoices::Count)
        return {};
    return trKey(SettingsChoices::of(SettingsChoices::Row(sheet)).titleKey);
}

QStringList SettingsScreenState::sheetLabels(int sheet)
{
    QStringList keys;
    if (sheet == SheetHijri)
        keys = SettingsChoices::hijriOptionKeys();
    else if (sheet == SheetLocation)
        keys = {QStringLiteral("automatic_location_selection"), QStringLiteral("select_manual_location")};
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
    // Where the default is -1, an offset of 0 stores true and an offset of -1 stores false.
    Prefs::instance().setBool(QStringLiteral("changeHijri"), current != regionalDefault);
    emit sheetRequested(SheetHijri, sheetTitle(SheetHijri), sheetLabels(SheetHijri));
}

void SettingsScreenState::choose(int sheet, int index)
{
    if (sheet == SheetHijri) {
        // A position outside the sheet's entries is dropped before anything is stored;
        // chooseHijri() and chooseCalculation() rely on this and do not check again.
        if (index >= 0 && index < SettingsChoices::hijriOptionKeys().size())
            chooseHijri(index);
        return;
    }
    if (sheet == SheetLocation) {
        if (index == 0) {
            automaticLocation();
        } else if (index == 1) {
            // Nothing is stored at this point. The place comes back later through placePicked(),
            // and closing the search without one leaves the settings as they were.
            emit placeSearchRequested();
            reload();
        }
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
    // Captures by reference, which is fine because the lambda is called only within this method.
    const auto logChoice = [&] {
        FirAnalytics::logEvent(choice.event, {{choice.eventParameter, itemAt(choice.analyticsValues, index)}});
    };
    switch (row) {
    case SettingsChoices::CalculationMethod:
    case SettingsChoices::DaylightSaving:
        // The event goes out after the store has taken the value, so a refused choice is not
        // counted for these two settings.
        if (!kept(Prefs::instance().setInt(choice.prefKey, index)))
            return;
        logChoice();
        store();
        return;
    case SettingsChoices::JuristicMethod:
    case SettingsChoices::AdjustMethod:
        logChoice();
        if (!kept(Prefs::instance().setInt(choice.prefKey, index)))
            return;
        store();
        return;
    case SettingsChoices::TimeFormat:
        // The reminders' texts carry the times in the chosen format: they
        // are queued again directly as well as through settingsStored.
        if (!kept(Prefs::instance().setInt(choice.prefKey, index)))
            return;
        // The same two steps as store(), with the rescheduling between them, so that the reminders
        // are queued after the new format has been stored and announced.
        PrayerSettings::storeSettingData();
        NotificationService::reschedulePrayerNotifications();
        reload();
        return;
    case SettingsChoices::Count:
        return;
    }
}

void SettingsScreenState::chooseHijri(int index)
{
    // The sheet's entries start at an offset of -2: position 0 gives -2, position 2 gives 0 and
    // position 3 gives 1.
    const int offset = index - 2;
    if (!kept(PrayerSettings::setHijriAdjustDay(offset)))
        return;
    FirAnalytics::logEvent(QStringLiteral("hijari_adjustment_change"),
                           {{QStringLiteral("Hijari Days"), QString::number(offset)}});
    store();
}

// Callers must return when this is false: the old value is still in force, so no event,
// announcement or rescheduling may follow.
bool SettingsScreenState::kept(bool stored)
{
    if (stored)
        return true;
    // The rows show what the store still holds, and the user is told why.
    reload();
    emit alertRequested(L10n::instance().tr(QStringLiteral("Velquor")), Prefs::refusedChangeMessage(),
                        L10n::instance().tr(QStringLiteral("Ok")));
    return false;
}

void SettingsScreenState::store()
{
    PrayerSettings::storeSettingData();
    reload();
}

void SettingsScreenState::reload()
{
    refresh();
    // A run of quick changes ends in one write: with changes at 0, 400 and 900 ms the log is
    // written at about 1900 ms.
    m_logTimer->start(kLogDelayMs); // restarts a pending one
}

void SettingsScreenState::writeLog()
{
    SettingsLog::write(m_address);
}

// --- wheel picker ---

QStringList SettingsScreenState::pickerEntries() const
{
    switch (m_pickerKind) {
    // The Imsak setting is kept as a position in this list, not as minutes: pickerDone() stores
    // the wheel's index and rebuild() looks the text up with it.
    case PickerImsak: return arrImsakMinutes();
    case PickerLanguage: return L10n::displayNames();
    default: return {};
    }
}

void SettingsScreenState::setPendingPickerIndex(int index)
{
    // Stopping at an equal value keeps a view that both reads and writes this property from
    // notifying itself in circles.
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
    // The serial changes even when the wheel opens again with the same kind and index, so the view
    // can tell one opening from the next.
    ++m_pickerSerial;
    // Set before pickerChanged(), so that a wheel made on that signal already finds its starting
    // index as the pending one.
    setPendingPickerIndex(index);
    emit pickerChanged();
}

void SettingsScreenState::pickerCancel()
{
    // The pending index is left behind unused; the next openPicker() overwrites it.
    m_pickerShown = false;
    emit pickerChanged();
}

void SettingsScreenState::pickerDone()
{
    // A second Done, or one that follows a cancel, must not store the pending index again.
    if (!m_pickerShown)
        return;
    // The picker is closed before the choice is applied, because applying a language may end this
    // page.
    m_pickerShown = false;
    emit pickerChanged();
    if (m_pickerKind == PickerImsak) {
        PrayerSettings::setImsakTimeDiff(m_pendingPickerIndex);
        store();
    } else if (m_pickerKind == PickerLanguage) {
        applyLanguage();
    }
}

void SettingsScreenState::applyLanguage()
{
    Prefs::instance().setBool(QStringLiteral("ReStartRoot"), true);
    const QStringList &codes = L10n::codes();
    // The wheel shows displayNames() while the index is used on codes(), so the two lists must
    // keep the same order. The clamp turns an index of -1 into 0 and one past the end into the
    // last code.
    const QString code = codes.at(std::clamp(m_pendingPickerIndex, 0, int(codes.size()) - 1));
    FirAnalytics::logEvent(QStringLiteral("language_change_clicked"), {{QStringLiteral("Language"), code}});
    // A new language rebuilds the root, this page with it: nothing after this.
    L10n::instance().setLanguage(code);
}

// --- notification rows ---

void SettingsScreenState::setSwitch(int row, bool on)
{
    if (row == 0)
        setPrayerNotification(on);
    else if (row == 1)
        setQuranNotification(on);
}

void SettingsScreenState::setPrayerNotification(bool on)
{
    // The flag is stored first, then the reminders are queued again, then the rows are redrawn
    // from the stored state.
    Prefs::instance().setBool(QStringLiteral("Selected_Prayer_Notification_On_or_Off"), on);
    NotificationService::reschedulePrayerNotifications();
    reload();
}

void SettingsScreenState::setQuranNotification(bool on)
{
    Prefs::instance().setBool(QStringLiteral("Notification_Status_Quran"), on);
    NotificationService::setQuranNotification(on);
    // The redraw also adds or removes the verse time row, as rebuild() lists it only while this
    // flag is on.
    reload();
}

int SettingsScreenState::verseHour() const
{
    return versePart("selectedHours", 21);
}

int SettingsScreenState::verseMinute() const
{
    return versePart("selectedMin", 30);
}

void SettingsScreenState::openVerseTime()
{
    m_verseTimePopupShown = true;
    emit verseTimePopupChanged();
}

void SettingsScreenState::closeVerseTime()
{
    m_verseTimePopupShown = false;
    emit verseTimePopupChanged();
}

void SettingsScreenState::setVerseTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    if (hour == verseHour() && minute == verseMinute())
        return; // the wheel settled where it was
    // Both parts are written as text because versePart() reads them with getString(). They go in
    // one call with the switch, so choosing a time also turns the verse notification on.
    if (!kept(Prefs::instance().setValues({{QStringLiteral("selectedHours"), QString::number(hour)},
                                           {QStringLiteral("selectedMin"), QString::number(minute)},
                                           {QStringLiteral("Notification_Status_Quran"), true}})))
        return;
    NotificationService::setQuranNotification(true);
    refresh();
}

AudioPlayer &SettingsScreenState::player()
{
    // The player is made on first use. The destructor and the two methods that close the overlay
    // test m_player directly, so they do not create one merely to stop it.
    if (!m_player) {
        m_player = AudioPlayer::create();
        connect(m_player.get(), &AudioPlayer::failed, this, [this](const QString &error) {
            // A failure can be reported after play() has returned, so the name is read when the
            // signal arrives; tapSound() sets it before it starts playing.
            AudioPlayer::logFailure("play " + m_pendingSound.value_or(QString()) + ": ", error);
        });
    }
    return *m_player;
}

void SettingsScreenState::tapSound(int row)
{
    if (row < 0 || row >= athanSounds().size())
        return;
    const QString file = athanSounds().at(row).fileName;
    // A tap only marks and plays the sound. It reaches the store in soundDone().
    m_pendingSound = file;
    m_sounds.setMarked(file);
    QString error;
    // The new sound is started only if the previous one could be stopped; whichever call fails
    // first leaves its reason in error.
    if (!player().stop(&error) || !player().play(athanSoundAsset(file), &error))
        AudioPlayer::logFailure("play " + file + ": ", error);
}

void SettingsScreenState::soundDone()
{
    m_soundOverlayShown = false;
    emit soundOverlayChanged();
    // With no sound pending there is nothing to write, which counts as success. After a refused
    // write kept() has already told the user, and the notifications stay as they were.
    const bool stored =
        !m_pendingSound || kept(Prefs::instance().setString(QStringLiteral("Alaram_Selected_Sound"), *m_pendingSound));
    if (stored) {
        NotificationService::reschedulePrayerNotifications();
        NotificationService::setQuranNotification(true);
    }
    if (m_player)
        m_player->stop();
}

void SettingsScreenState::soundCancel()
{
    m_soundOverlayShown = false;
    emit soundOverlayChanged();
    if (m_player)
        m_player->stop();
}

// --- distance ---

void SettingsScreenState::chooseDistance(int position)
{
    if (position != 0 && position != 1)
        return;
    // Worked out as in rebuild(), so the comparison is with the segment on screen: a tap on km
    // writes nothing even if the stored value is neither "0" nor "1".
    const int shownPosition = PrayerSettings::distanceType() == QLatin1String("1") ? 1 : 0;
    if (position == shownPosition)
        return; // a tap on the selected segment
    if (!kept(Prefs::instance().setString(QStringLiteral("DistanceType"), QString::number(position))))
        return;
    store();
}

// --- location ---

QCoro::Task<void> SettingsScreenState::automaticLocation()
{
    const std::shared_ptr<bool> alive = m_alive;
    // The flag comes before the bump because the listener set up in start() runs loadAddress(),
    // which picks its path by whether the location is automatic.
    Prefs::instance().setBool(QStringLiteral("isAutolocation"), true);
    LocationService::locationChanged().bump();
    NotificationService::reschedulePrayerNotifications();
    const GeoPosition here = LocationService::instance().currentLocation();
    const auto found = co_await fullAddress(here.latitude, here.longitude);
    // Automatic location stays switched on even when no address was found; only the text on the
    // page is not updated.
    if (!found)
        co_return;
    co_await WidgetBridge::updateLocation(*found);
    // The page can end during either wait above, so the flag is tested after the last one and
    // before the first use of a member.
    if (!*alive)
        co_return;
    setAddress(found);
    reload();
}

void SettingsScreenState::placePicked(const QVariant &place)
{
    manualPlace(place);
}

// The value is taken by copy so that it lives in the coroutine's frame; a reference could outlast
// the caller's object once the coroutine is suspended.
QCoro::Task<void> SettingsScreenState::manualPlace(QVariant value)
{
    const auto place = RouteArgs::record<PickedPlace>(value);
    if (!place || !*m_alive)
        co_return; // closed without a place: nothing is stored
    const std::shared_ptr<bool> alive = m_alive;
    // The page and the reminders are updated only after the place has been saved, so both work
    // from the new location. The address comes from the place itself and needs no geocoder.
    co_await saveManualLocation(*place);
    if (!*alive)
        co_return;
    setAddress(place->formattedAddress);
    reload();
    NotificationService::reschedulePrayerNotifications();
    // Only a device whose clock does not keep the place's time is asked to
    // change its zone.
    if (deviceClockKeepsPlaceTime(*place))
        co_return;
    emit alertRequested(trKey(QStringLiteral("Time Zone Update Required")),
                        trKey(QStringLiteral("For accurate prayer times, please check and update your device’s time "
                                             "zone according to your manual location.")),
                        trKey(QStringLiteral("OK")));
}
