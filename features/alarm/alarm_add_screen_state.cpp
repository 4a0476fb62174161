/*
 * Holds the values of the alarm editor from opening to save. start() loads the whole list once
 * and, for an index inside it, copies that record into the fields. The pickers and wheels then
 * change only the fields, until save() builds a record from them, replaces or appends it in the
 * list and stores the list. Scheduling and closing come after a successful store. The prayer panel
 * goes from in place to hiding to gone, and the view reports the end of the slide.
 */
#include "alarm_add_screen_state.h"

#include "alarm_record.h"
#include "alarm_store.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "platform/clock.h"
#include "services/fir_analytics.h"
#include "services/notification_service.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QStringList &prayerKeys()
{
    static const QStringList keys{u"fajr"_s, u"dhuhr"_s, u"asr"_s, u"maghrib"_s, u"isha"_s};
    return keys;
}

QStringList allDaysOn()
{
    return QStringList(7, u"1"_s);
}

// The stamp of a save, raised by one second while another record of the
// list already has the identifier it would give.
qint64 uniqueStamp(const QList<OrderedJsonObject> &alarms, qsizetype skip, qint64 stamp,
                   const std::function<QString(qint64)> &identifierFor)
{
    // skip is the row about to be replaced, whose own identifier does not count as taken; -1 skips
    // none.
    const auto taken = [&](const QString &identifier) {
        for (qsizetype i = 0; i < alarms.size(); ++i) {
            if (i != skip && AlarmRecord::identifier(alarms[i]) == identifier)
                return true;
        }
        return false;
    };
    // If a record of the same title and prefix already has stamp 1000, a save in that second tries
    // 1000, finds it taken and gets 1001.
    while (taken(identifierFor(stamp)))
        ++stamp;
    return stamp;
}

} // namespace

AlarmAddScreenState::AlarmAddScreenState(QObject *parent)
    : QObject(parent),
      m_title(L10n::instance().tr(u"fajr"_s)),
      m_time(Clock::instance().now()),
      m_tone(QLatin1String(AlarmRecord::kDefaultSound)),
      m_weekdays(allDaysOn())
{
    // Drops seconds and milliseconds, so 07:45:38 becomes 07:45:00.
    m_time.setTime(QTime(m_time.time().hour(), m_time.time().minute()));
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &AlarmAddScreenState::themeChanged);
}

QVariant AlarmAddScreenState::index() const
{
    return m_index ? QVariant(*m_index) : QVariant();
}

void AlarmAddScreenState::setIndex(const QVariant &index)
{
    // The index stays fixed after start(), because save() uses it to find the row that m_edited
    // was copied from.
    if (m_started)
        return;
    bool ok = false;
    const int n = index.toInt(&ok);
    // toInt() also succeeds on a text such as "3", so texts are ruled out by their type.
    // Undefined, null and text all give a new alarm.
    const bool number = index.isValid() && !index.isNull() && index.metaType().id() != QMetaType::QString && ok;
    m_index = number ? std::optional<int>(n) : std::nullopt;
    emit indexChanged();
}

bool AlarmAddScreenState::editing() const
{
    // Set by start() only for an index inside the loaded list. With three alarms, index 3
    // therefore edits nothing and save() appends.
    return m_edited.has_value();
}

QString AlarmAddScreenState::timeText() const
{
    return u"%1:%2 %3"_s.arg(hour12()).arg(minute(), 2, 10, QLatin1Char('0')).arg(pm() ? u"PM"_s : u"AM"_s);
}

int AlarmAddScreenState::hour12() const
{
    // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
    const int hour = m_time.time().hour() % 12;
    return hour == 0 ? 12 : hour;
}

QStringList AlarmAddScreenState::prayerNames() const
{
    QStringList names;
    for (const QString &key : prayerKeys())
        names << L10n::instance().tr(key);
    return names;
}

QColor AlarmAddScreenState::theme() const
{
    return Prefs::instance().themeInk();
}

void AlarmAddScreenState::setRepeat(bool repeat)
{
    if (repeat == m_repeat)
        return;
    m_repeat = repeat;
    emit repeatChanged();
}

void AlarmAddScreenState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void AlarmAddScreenState::setTime(const QDateTime &time)
{
    if (time == m_time)
        return;
    m_time = time;
    emit timeChanged();
}

void AlarmAddScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_alarms = AlarmStore::load();
    if (m_index && *m_index >= 0 && *m_index < m_alarms.size()) {
        const OrderedJsonObject &record = m_alarms[*m_index];
        m_edited = record;
        // An edited alarm takes the fixed date 1 January 2000 and only its time of day from the
        // record. A text that cannot be parsed leaves the time set by the constructor.
        if (const auto parsed = AlarmRecord::parseAlarmTime(AlarmRecord::text(record.value(QLatin1String(AlarmRecord::kTime)))))
            setTime(QDateTime(QDate(2000, 1, 1), *parsed, m_time.timeZone()));
        setTitle(L10n::instance().tr(AlarmRecord::title(record)));
        const QString tone = AlarmRecord::text(record.value(QLatin1String(AlarmRecord::kSound)));
        m_tone = tone.isEmpty() ? QLatin1String(AlarmRecord::kDefaultSound) : tone;
        emit toneNameChanged();
        setRepeat(AlarmRecord::isRepeat(record));
        const QStringList days = AlarmRecord::weekdays(record);
        // A stored list of any other length is passed over and all seven days stay on, so
        // toggleDay() can rely on one entry per weekday.
        if (days.size() == 7) {
            m_weekdays = days;
            emit weekdaysChanged();
        }
    }
    FirAnalytics::logEvent(u"alarms_add_page_visit"_s);
}

void AlarmAddScreenState::togglePicker()
{
    // A call during the slide out does not bring the panel back; it stays hiding until
    // pickerHidden().
    if (!m_pickerInPlace) {
        m_pickerInPlace = true;
        m_pickerHiding = false;
    } else {
        m_pickerHiding = true; // the view slides it out, then calls pickerHidden()
    }
    emit pickerChanged();
}

void AlarmAddScreenState::pickerHidden()
{
    // Ends only a slide that togglePicker() began, so a stray call cannot remove an open panel.
    if (!m_pickerHiding)
        return;
    m_pickerHiding = false;
    m_pickerInPlace = false;
    emit pickerChanged();
}

void AlarmAddScreenState::wheelSettled(int row)
{
    if (row < 0 || row >= prayerKeys().size())
        return;
    // The choice waits here until pickerDone(), so cancelling leaves the title alone. It outlives
    // a cancel just as the wheel row does, so a later Done takes the row still shown.
    m_pendingTitle = L10n::instance().tr(prayerKeys()[row]);
    if (row != m_wheelRow) {
        m_wheelRow = row;
        emit wheelRowChanged();
    }
}

void AlarmAddScreenState::pickerCancel()
{
    togglePicker();
}

void AlarmAddScreenState::pickerDone()
{
    // With no settled row the wheel still rests on row 0, which is the fajr entry.
    if (!m_pendingTitle || m_pendingTitle->isEmpty())
        m_pendingTitle = L10n::instance().tr(u"fajr"_s);
    setTitle(*m_pendingTitle);
    togglePicker();
}

void AlarmAddScreenState::openPopover()
{
    if (m_popoverOpen)
        return;
    m_popoverOpen = true;
    emit popoverOpenChanged();
}

void AlarmAddScreenState::popoverClosed()
{
    if (!m_popoverOpen)
        return;
    m_popoverOpen = false;
    emit popoverOpenChanged();
}

qreal AlarmAddScreenState::popoverLeft(qreal anchorRight, qreal screenWidth)
{
    const qreal lowest = 16;
    // std::clamp needs its upper bound to be no lower than the lower one. A width of 250 would
    // give -26, so both become 16. At width 390 the bound is 114, and an anchor at 300 gives 40.
    const qreal highest = std::max(lowest, screenWidth - (kPopoverWidth + 16));
    return std::clamp(anchorRight - kPopoverWidth, lowest, highest);
}

void AlarmAddScreenState::setWheelTime(int hour12, int minute, bool pm)
{
    if (hour12 < 1 || hour12 > 12 || minute < 0 || minute > 59)
        return;
    QDateTime time = m_time;
    // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives 12
    // and 7 PM gives 19.
    time.setTime(QTime(hour12 % 12 + (pm ? 12 : 0), minute));
    setTime(time);
}

void AlarmAddScreenState::chooseTone()
{
    emit soundListRequested(m_tone);
}

void AlarmAddScreenState::toneChosen(const QVariant &tone)
{
    // A sheet closed without a choice brings no text, and the tone stays as it was.
    if (tone.metaType().id() != QMetaType::QString)
        return;
    m_tone = tone.toString();
    emit toneNameChanged();
}

void AlarmAddScreenState::toggleDay(int index)
{
    if (index < 0 || index >= m_weekdays.size())
        return;
    // Any entry other than "0" counts as on here and is switched to "0".
    m_weekdays[index] = m_weekdays[index] == u"0"_s ? u"1"_s : u"0"_s;
    emit weekdaysChanged();
}

void AlarmAddScreenState::save()
{
    const bool anyDay = m_weekdays.contains(u"1"_s);
    AlarmRecord::Values values{m_title, m_repeat, m_weekdays, m_time, m_tone};
    OrderedJsonObject record;
    if (editing()) {
        // The old notifications go before the new ones are made.
        NotificationService::deleteAlarmNotification(AlarmRecord::identifier(*m_edited));
        // The lambda must form the identifier exactly as AlarmRecord::edited() does, or the check
        // would compare against a name that is never stored. The edited row is skipped.
        const qint64 stamp = uniqueStamp(m_alarms, *m_index, AlarmRecord::stampNow(),
                                         [&](qint64 s) -> QString { return u"ALARM_"_s + m_title + u'_' + QString::number(s); });
        record = AlarmRecord::edited(*m_edited, values, stamp);
        m_alarms[*m_index] = record;
    } else {
        // A new alarm (or an index beyond the list) needs a day to ring on.
        if (!anyDay)
            return;
        // Same check with the prefix that AlarmRecord::created() uses; -1 because no row is being
        // replaced.
        const qint64 stamp = uniqueStamp(m_alarms, -1, AlarmRecord::stampNow(),
                                         [&](qint64 s) -> QString { return u"New ALARM_"_s + m_title + u'_' + QString::number(s); });
        record = AlarmRecord::created(values, stamp);
        m_alarms.append(record);
    }
    if (!AlarmStore::save(m_alarms)) {
        // Nothing was stored: the list is read again, nothing is scheduled
        // and the page stays open with what the user chose.
        m_alarms = AlarmStore::load();
        const L10n &l10n = L10n::instance();
        emit alertRequested(l10n.tr(u"Velquor"_s),
                            Prefs::refusedChangeMessage(),
                            l10n.tr(u"Ok"_s));
        return;
    }
    // An edited alarm may have every day off. It is then stored without notifications, the old
    // ones having been deleted above.
    if (anyDay)
        NotificationService::scheduleAlarm(m_time, record);
    emit closeRequested(QString::fromUtf8(record.toJson()));
}
