/*
 * Shows one Gregorian month of prayer times, a row per day, and moves it month by month. The state
 * holds the shown date and passes it to the row model before it emits monthChanged, so handlers of
 * that signal already find the new rows. The model keeps only the first day and the day count;
 * times are computed when a row is read, and a change of position or settings merely asks the
 * views to read again. start() must run before changeMonth(), which does nothing without a valid
 * date.
 */
#include "monthly_prayer_timings_screen.h"

#include "core/location_service.h"
#include "core/navigation/app_orientation.h"
#include "core/prayer_settings.h"
#include "platform/clock.h"
#include "prayer_calc.h"
#include "services/fir_analytics.h"

#include <QPointer>
#include <QTimer>

MonthlyTimesModel::MonthlyTimesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MonthlyTimesModel::setMonth(const QDate &anyDay)
{
    // Months differ in length, so the row count may change and views need a full reset. An invalid
    // date gives zero days and thus an empty model.
    beginResetModel();
    m_first = QDate(anyDay.year(), anyDay.month(), 1);
    m_days = anyDay.daysInMonth();
    endResetModel();
}

void MonthlyTimesModel::refresh()
{
    // Before the first setMonth there are no rows, and index(-1) would be no valid end of the
    // range.
    if (m_days > 0)
        emit dataChanged(index(0), index(m_days - 1), {TimesRole});
}

int MonthlyTimesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_days;
}

QStringList MonthlyTimesModel::rowTimes(const QDate &date)
{
    const QStringList times = PrayerCalc::timesFormatted(QDateTime(date, QTime(0, 0), Clock::instance().timeZone()),
                                                         PrayerSettings::timeFormatMethod());
    // Position 4, Sunset, is skipped. value() yields an empty text where the list is shorter, so
    // six entries are returned in any case.
    return {times.value(0), times.value(1), times.value(2), times.value(3), times.value(5), times.value(6)};
}

QVariant MonthlyTimesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_days)
        return {};
    const QDate date = m_first.addDays(index.row());
    switch (role) {
    case DayTextRole:
        return fmt02(index.row() + 1);
    case TimesRole:
        return rowTimes(date);
    case IsTodayRole:
        return sameLocalDay(QDateTime(date, QTime(0, 0), Clock::instance().timeZone()), Clock::instance().now());
    default:
        return {};
    }
}

QHash<int, QByteArray> MonthlyTimesModel::roleNames() const
{
    return {{DayTextRole, "dayText"}, {TimesRole, "times"}, {IsTodayRole, "isToday"}};
}

MonthlyPrayerTimingsState::MonthlyPrayerTimingsState(QObject *parent)
    : QObject(parent)
{
}

MonthlyPrayerTimingsState::~MonthlyPrayerTimingsState()
{
    if (m_turned)
        AppOrientation::restore(OrientationPolicy::lastSplitView().value_or(false));
}

void MonthlyPrayerTimingsState::start()
{
    // The date is invalid only until the first start(), so a second call does not connect the
    // signals twice and refresh the rows twice per change.
    if (!m_dateCurrentMonth.isValid()) {
        connect(&LocationService::locationChanged(), &CounterNotifier::changed, &m_rows, &MonthlyTimesModel::refresh);
        connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, &m_rows, &MonthlyTimesModel::refresh);
    }
    FirAnalytics::logEvent(QStringLiteral("monthly_prayer_page_visit"));
    m_dateCurrentMonth = Clock::instance().now();
    m_daysInMonth = _daysIn(m_dateCurrentMonth.date());
    m_rows.setMonth(m_dateCurrentMonth.date());
    emit monthChanged();
}

void MonthlyPrayerTimingsState::placed(bool isPad)
{
    // Tests whether the optional is set, not what it holds: a phone stored as false also blocks
    // later calls.
    if (m_largeScreen)
        return;
    m_largeScreen = isPad;
    if (!isPad) {
        AppOrientation::allowLandscapeLeftOnly();
        m_turned = true;
    }
    emit placedChanged();
}

void MonthlyPrayerTimingsState::changeMonth(int step)
{
    if (!m_dateCurrentMonth.isValid())
        return;
    const QDate current = m_dateCurrentMonth.date();
    // Months are counted from year 0 so that a step can cross a year: January 2025 with -1 gives
    // 24299, which is year 2024 and month 24299 - 24288 + 1 = 12.
    const int index = current.year() * 12 + (current.month() - 1) + step;
    // Integer division rounds toward zero, so a negative index that is no multiple of 12 needs one
    // year less.
    const int year = index / 12 - (index < 0 && index % 12 ? 1 : 0);
    const int month = index - year * 12 + 1;
    const QDate first(year, month, 1);
    // The shortened day becomes the new current day: 31 January 2025 goes to 28 February, and the
    // next step to 28 March.
    const QDate target(year, month, std::min(current.day(), first.daysInMonth()));
    m_dateCurrentMonth = QDateTime(target, QTime(0, 0), Clock::instance().timeZone());
    m_daysInMonth = _daysIn(target);
    m_rows.setMonth(target);
    emit monthChanged();
}

void MonthlyPrayerTimingsState::requestScrollToBottom(int row)
{
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    // The first row asked for wins. The flag is cleared before the signal, so a handler may ask
    // again, and with this as context the call is dropped if the state is destroyed first.
    QTimer::singleShot(0, this, [this, row] {
        m_scrollPending = false;
        emit scrollToBottom(row);
    });
}

QString MonthlyPrayerTimingsState::title() const
{
    return m_dateCurrentMonth.isValid() ? monthYearTitle(m_dateCurrentMonth.date()) : QString();
}

int MonthlyPrayerTimingsState::todayRow() const
{
    const QDate today = Clock::instance().now().date();
    const QDate shown = m_dateCurrentMonth.date();
    if (!shown.isValid() || today.year() != shown.year() || today.month() != shown.month())
        return -1;
    return today.day() - 1;
}

int MonthlyPrayerTimingsState::_daysIn(const QDate &date)
{
    return date.isValid() ? date.daysInMonth() : 0;
}
