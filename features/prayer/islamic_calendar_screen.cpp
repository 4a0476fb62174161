/*
 * Lists the Muslim holidays for the Hijri year of the day picked in a month view, and opens that
 * month view on the right month. The controller reports a selection through the callback set in
 * the constructor; the state keeps the day, hands the label text back to the controller and gives
 * the date to the holiday model. Row texts are not stored: each read computes them from a fixed
 * table, the selected date and the stored day adjustment. Model rows and the rows taken by
 * infoArgs index the same table, so its order can change but both must keep using it.
 */
#include "islamic_calendar_screen.h"
#include "base/log_categories.h"

#include "build_settings.h"
#include "core/hijri_calendar.h"
#include "core/navigation/app_routes.h"
#include "core/prayer_settings.h"
#include "platform/clock.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QLocale>
#include <QUrl>

const QList<HolidaysModel::Holiday> &HolidaysModel::table()
{
    // The first field is parsed again once a year has been appended, so its spelling, the U+02BB
    // letter included, must stay one that IslamicCivil::parseDayMonthYear reads; otherwise the row
    // loses its Gregorian date.
    static const QList<Holiday> holidays{
        {QStringLiteral("1 Muharram"), QStringLiteral("Al-Hijira"), QStringLiteral("Islamic New Year")},
        {QStringLiteral("27 Rajab"), QStringLiteral("Lailat al Meraj"), QStringLiteral("Lailat al Meraj")},
        {QStringLiteral("15 Sha\u02BBban"), QStringLiteral("Laylat al Baraat"), QStringLiteral("Laylat al Baraat")},
        {QStringLiteral("1 Ramadan"), QStringLiteral("Ramadan (start)"), QStringLiteral("Ramadan")},
        {QStringLiteral("1 Shawwal"), QStringLiteral("Eid-Ul-Fitr (~)"), QStringLiteral("Eid al-Fitr")},
        {QStringLiteral("9 Dhu\u02BBl-Hijjah"), QStringLiteral("Waqf Al Arafa - Hajj"), QStringLiteral("Day of Arafah")},
        {QStringLiteral("10 Dhu\u02BBl-Hijjah"), QStringLiteral("Eid-Ul-Adha"), QStringLiteral("Eid-Ul-Adha")},
    };
    return holidays;
}

HolidaysModel::HolidaysModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HolidaysModel::setSelectedDate(const std::optional<QDateTime> &date)
{
    m_selected = date;
    // The number of rows never changes, so a data change over the whole range is enough and no
    // reset is needed. No roles are named, which makes views read both date texts again.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

QString HolidaysModel::hijriText(int row) const
{
    // The year is padded to four digits, so 987 would read "0987". Without a selection the text is
    // just the key and a trailing space.
    const QString year = m_selected ? QStringLiteral("%1").arg(HijriDate::fromGregorian(*m_selected).year, 4, 10,
                                                                QLatin1Char('0'))
                                     : QString();
    return table().value(row).key + QLatin1Char(' ') + year;
}

QString HolidaysModel::gregorianText(int row) const
{
    const std::optional<QDateTime> date = IslamicCivil::parseDayMonthYear(hijriText(row));
    if (!date)
        return {};
    static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
    // start() adds the adjustment to go from a Gregorian day to a Hijri one, so the way back
    // subtracts it: with +1, a tabular 18 Feb is shown as 17 Feb. The fixed locale keeps the month
    // names English on every device.
    return enUs.toString(date->date().addDays(-PrayerSettings::hijriAdjustDay()), QStringLiteral("dd MMM yyyy"));
}

int HolidaysModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(table().size());
}

QVariant HolidaysModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= table().size())
        return {};
    switch (role) {
    case TitleRole:
        return table().at(index.row()).title;
    case HijriTextRole:
        return hijriText(index.row());
    case GregorianTextRole:
        return gregorianText(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> HolidaysModel::roleNames() const
{
    return {{TitleRole, "title"}, {HijriTextRole, "hijriText"}, {GregorianTextRole, "gregorianText"}};
}

IslamicCalendarState::IslamicCalendarState(QObject *parent)
    : QObject(parent)
{
    m_controller.setSelectionCallback(
        [this](const QDateTime &date, const QString &text) { _selectedDateChanged(date, text); });
}

void IslamicCalendarState::start()
{
    // A repeated call neither moves the month view back nor logs a second visit.
    if (m_started)
        return;
    m_started = true;
    const QDate today = Clock::instance().now().date();
    const QDate adjusted = today.addDays(PrayerSettings::hijriAdjustDay());
    const HijriDate a = HijriDate::fromGregorian(adjusted);
    const HijriDate t = HijriDate::fromGregorian(today);
    // Counts whole months between the plain and the adjusted Hijri day, across a year's end too:
    // from 29 Dhu al-Hijjah 1446 to 1 Muharram 1447 it is 1 * 12 + (1 - 12) = 1.
    const int opening = (a.year - t.year) * 12 + (a.month - t.month);
    if (opening != 0) {
        m_controller.setMonthOffset(opening);
        m_controller.setOpeningOffset(opening);
    } else {
        m_controller.setMonthOffset(0);
    }
    m_controller.setCalendarIndex(opening);
    FirAnalytics::logEvent(QStringLiteral("islamic_calendar_page_visit"));
}

void IslamicCalendarState::_selectedDateChanged(const QDateTime &date, const QString &text)
{
    m_selected = date;
    m_controller.setHijriLabel(text);
    m_holidays.setSelectedDate(date);
}

QVariantMap IslamicCalendarState::infoArgs(int row)
{
    if (row < 0 || row >= HolidaysModel::table().size())
        return {};
    const QString base = QString::fromUtf8(BuildSettings::encyclopediaBase);
    const QUrl baseUrl(base);
    // The page name is appended directly to the base, so the path has to end in the slash of
    // "/wiki/".
    if (baseUrl.scheme() != QLatin1String("https") || !baseUrl.path().endsWith(QLatin1String("/wiki/"))) {
        qCWarning(lcPrayer).noquote() << "IslamicCalendar: the encyclopedia address is not an https /wiki/ address";
        return {};
    }
    const QString page = HolidaysModel::table().at(row).pageName;
    return {{QStringLiteral("title"), page}, {QStringLiteral("url"), base + page}};
}

void IslamicCalendarState::openInfo(QQuickItem *context, int row)
{
    const QVariantMap args = infoArgs(row);
    // An empty map stands for a bad row or an unusable base; the screen then stays where it is.
    if (args.isEmpty())
        return;
    AppRoutes::instance().open(context, AppRoute::webView, true, args);
}
