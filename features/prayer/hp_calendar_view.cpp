/*
 * Computes the grid of one Hijri month and serves it to a view as a flat list of cells. Changing
 * the month rebuilds m_days, settles the selection and reports it through the callback;
 * _configureCells then derives the cells and labels, and changed() comes last. A tap keeps the
 * days and only moves the selection. The grid is empty until setCalendarIndex has run once, and
 * the callback runs before the new cells are in place.
 */
#include "hp_calendar_view.h"

#include "core/hijri_calendar.h"
#include "core/prayer_settings.h"
#include "platform/clock.h"

#include <QLocale>

namespace {
int floorDiv(int a, int b)
{
    // C++ division rounds towards zero, but months before year 0 need rounding down: -1 by 12
    // gives 0 with a remainder of unlike sign, so 1 is taken off to give -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Sunday 0 … Saturday 6.
int sundayWeekday(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves the
    // rest.
    return date.dayOfWeek() % 7;
}

QString holidayKeyOf(const HijriDate &date)
{
    // Compared as exact text with holidayKeys(), so month names must be spelled the same in both,
    // including the U+02BB letter.
    return QString::number(date.day) + QLatin1Char(' ') + IslamicCivil::monthName(date.month);
}
} // namespace

CalendarCellsModel::CalendarCellsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CalendarCellsModel::setCells(QList<CalendarCell> cells)
{
    // A month fills five or six rows, so many month changes keep the cell count; a different count
    // needs a full reset.
    if (cells.size() == m_cells.size()) {
        // Same grid shape: the delegates stay, their values change.
        m_cells = std::move(cells);
        if (!m_cells.isEmpty())
            emit dataChanged(index(0), index(int(m_cells.size()) - 1));
        return;
    }
    beginResetModel();
    m_cells = std::move(cells);
    endResetModel();
}

int CalendarCellsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant CalendarCellsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_cells.size())
        return {};
    const CalendarCell &cell = m_cells.at(index.row());
    switch (role) {
    case DayTextRole:
        return cell.dayText;
    case HighlightedRole:
        return cell.highlighted;
    case HolidayRole:
        return cell.holiday;
    default:
        return {};
    }
}

QHash<int, QByteArray> CalendarCellsModel::roleNames() const
{
    return {{DayTextRole, "dayText"}, {HighlightedRole, "highlighted"}, {HolidayRole, "holiday"}};
}

const QStringList &HPCalendarController::holidayKeys()
{
    static const QStringList keys{
        QStringLiteral("1 Muharram"),           QStringLiteral("27 Rajab"), QStringLiteral("15 Sha\u02BBban"),
        QStringLiteral("1 Ramadan"),            QStringLiteral("1 Shawwal"), QStringLiteral("9 Dhu\u02BBl-Hijjah"),
        QStringLiteral("10 Dhu\u02BBl-Hijjah"),
    };
    return keys;
}

HPCalendarController::HPCalendarController(QObject *parent)
    : QObject(parent)
{
}

void HPCalendarController::setHijriLabel(const QString &label)
{
    if (m_hijriLabel == label)
        return;
    m_hijriLabel = label;
    emit changed();
}

QString HPCalendarController::_gregorian(const QDateTime &date)
{
    static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
    // Undoes the shift by the user's adjustment: with an adjustment of 1, the cell for 10 March is
    // labelled 09-Mar.
    return enUs.toString(date.date().addDays(-PrayerSettings::hijriAdjustDay()), QStringLiteral("dd-MMM-yyyy"));
}

void HPCalendarController::_select(const QDateTime &date, const QString &text)
{
    if (m_onSelect)
        m_onSelect(date, text);
}

void HPCalendarController::setCalendarIndex(int offset)
{
    const QDateTime now = Clock::instance().now();
    const HijriDate today = HijriDate::fromGregorian(now);
    // Months are numbered in one running count so that the offset can cross years. From month 1 of
    // 1446 with offset -1, k is 17351, which splits into year 1445 and month 12.
    const int k = 12 * today.year + today.month - 1 + offset;
    const int year = floorDiv(k, 12);
    const int month = k - year * 12 + 1;
    const int length = IslamicCivil::monthLength(year, month);
    m_days.clear();
    m_days.reserve(length);
    for (int d = 1; d <= length; ++d)
        m_days.append(IslamicCivil::toGregorian(year, month, d));
    m_leadingBlanks = sundayWeekday(m_days.first().date());

    // The month comes from the argument but this test reads the stored offset, so the two must
    // agree. In the opening month -1 means that no cell is picked and today's cell supplies the
    // labels; in other months day 1 is selected.
    if (m_monthOffset == m_openingOffset) {
        m_selectedCell = -1;
        const QDateTime adjusted = now.addDays(PrayerSettings::hijriAdjustDay());
        _select(adjusted, IslamicCivil::fullStyle(adjusted));
    } else {
        m_selectedCell = m_leadingBlanks;
        _select(m_days.first(), IslamicCivil::fullStyle(m_days.first()));
    }
    // Adding 6 rounds up to whole weeks: 5 blanks and 30 days need 5 rows, 6 blanks and 30 days
    // need 6.
    m_rowCount = (m_leadingBlanks + length + 6) / 7;
    _configureCells();
    emit changed();
}

void HPCalendarController::next()
{
    ++m_monthOffset;
    setCalendarIndex(m_monthOffset);
}

void HPCalendarController::previous()
{
    --m_monthOffset;
    setCalendarIndex(m_monthOffset);
}

void HPCalendarController::didSelect(int cell)
{
    // Grid positions include the blanks: with 3 leading blanks, cell 5 is m_days[2], the third
    // day.
    if (cell < m_leadingBlanks || cell >= m_leadingBlanks + m_days.size())
        return;
    const QDateTime date = m_days.at(cell - m_leadingBlanks);
    m_gregorianLabel = _gregorian(date);
    m_selectedCell = cell;
    // Stored before the callback, so a listener that passes the same text back to setHijriLabel
    // causes no further signal.
    m_hijriLabel = IslamicCivil::fullStyle(date);
    _select(date, m_hijriLabel);
    _configureCells();
    emit changed();
}

void HPCalendarController::_configureCells()
{
    const HijriDate today = HijriDate::fromGregorian(PrayerSettings::hijriDate());
    const QStringList &keys = holidayKeys();
    const int n = int(m_days.size());
    QList<CalendarCell> cells;
    cells.reserve(m_rowCount * 7);
    for (int i = 0; i < m_rowCount * 7; ++i) {
        if (i < m_leadingBlanks || i >= m_leadingBlanks + n) {
            cells.append(CalendarCell());
            continue;
        }
        const QDateTime &date = m_days.at(i - m_leadingBlanks);
        const HijriDate hijri = HijriDate::fromGregorian(date);
        CalendarCell cell;
        // Today stays highlighted even when another cell is selected. It sets the labels only
        // while nothing is picked; otherwise didSelect has already set them.
        if (hijri == today) {
            cell.highlighted = true;
            if (m_selectedCell == -1) {
                m_gregorianLabel = _gregorian(date);
                m_hijriLabel = IslamicCivil::fullStyle(date);
            }
        } else if (i == m_selectedCell) {
            cell.highlighted = true;
            // Only the Gregorian label is set here; the Hijri text of a selection travels through
            // didSelect or the callback.
            m_gregorianLabel = _gregorian(date);
        }
        cell.dayText = QString::number(hijri.day);
        cell.holiday = keys.contains(holidayKeyOf(hijri));
        cells.append(cell);
    }
    m_cells.setCells(std::move(cells));
}
