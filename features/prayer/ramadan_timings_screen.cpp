/*
 * Turns the configured Ramadan dates into a list of days with suhoor and iftar, and exports the
 * same days as a PDF to the share sheet. The state reads the dates and passes start and count to
 * the model, which stores no times: it computes them whenever a row is read. A change of dates
 * therefore resets the model, while a change of location or settings only announces new times. The
 * PDF rows go through the same date and time functions as the screen, so both show the same
 * values.
 */
#include "ramadan_timings_screen.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/remote_config_service.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "prayer_calc.h"
#include "ramadan_pdf.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <exception>

namespace {
const QLocale &english()
{
    // A fixed locale keeps day and month names English whatever the system language is.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

int wrapMinutes(int minutes)
{
    // In C++ the remainder of a negative number is negative, hence the added day: -10 becomes
    // 1430, which is 23:50, and 1445 becomes 5.
    return ((minutes % 1440) + 1440) % 1440;
}
} // namespace

RamadanDaysModel::RamadanDaysModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RamadanDaysModel::setDays(const std::optional<QDateTime> &start, int count)
{
    beginResetModel();
    m_start = start ? start->date() : QDate();
    // Without a start date the count is zero, so data never works from the invalid date stored
    // above.
    m_count = start ? std::max(0, count) : 0;
    endResetModel();
}

void RamadanDaysModel::refresh()
{
    // An empty model has no first or last index to announce. The dates don't depend on location or
    // settings, so only the two time roles are named.
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {SuhoorRole, IftarRole});
}

QDateTime RamadanDaysModel::dateForRow(int row) const
{
    // Adds calendar days and then builds midnight in the app's time zone, so a clock change during
    // the month doesn't shift later rows as adding 24 hours would.
    return QDateTime(m_start.addDays(row), QTime(0, 0), Clock::instance().timeZone());
}

int RamadanDaysModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant RamadanDaysModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_count)
        return {};
    const QDateTime date = dateForRow(index.row());
    switch (role) {
    case DayRole:
        return fmt02(index.row() + 1);
    case DateRole:
        return english().toString(date.date(), QStringLiteral("dd MMM"));
    case WeekdayRole:
        return english().toString(date.date(), QStringLiteral("dddd"));
    case SuhoorRole:
        // Each read computes both times and keeps one; with nothing cached, refresh has only to
        // emit its signal.
        return RamadanTimingsState::_suhoorIftar(date).first;
    case IftarRole:
        return RamadanTimingsState::_suhoorIftar(date).second;
    case IsTodayRole:
        return sameLocalDay(date, Clock::instance().now());
    default:
        return {};
    }
}

QHash<int, QByteArray> RamadanDaysModel::roleNames() const
{
    return {{DayRole, "day"},       {DateRole, "date"},   {WeekdayRole, "weekday"},
            {SuhoorRole, "suhoor"}, {IftarRole, "iftar"}, {IsTodayRole, "isToday"}};
}

RamadanTimingsState::RamadanTimingsState(QObject *parent)
    : QObject(parent)
{
}

void RamadanTimingsState::start()
{
    // A repeated call would otherwise connect the signals twice and log a second visit.
    if (m_started)
        return;
    m_started = true;
    connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, this,
            &RamadanTimingsState::_updateRamadanDates);
    connect(&LocationService::locationChanged(), &CounterNotifier::changed, &m_days, &RamadanDaysModel::refresh);
    connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, &m_days, &RamadanDaysModel::refresh);
    _updateRamadanDates();
    FirAnalytics::logEvent(QStringLiteral("ramadan_timing_page_visit"));
}

void RamadanTimingsState::_updateRamadanDates()
{
    m_start = RamadanDates::start();
    m_end = RamadanDates::end();
    const QString base = L10n::instance().tr(QStringLiteral("ramadan_timings"));
    m_title = m_end ? base + QLatin1Char(' ') + QString::number(m_end->date().year()) : base;
    // The end date isn't counted: from the 1st to the 30th of a month gives 29 days. A missing
    // date, or an end before the start, gives 0.
    m_dayCount = (m_start && m_end) ? std::max<qint64>(0, m_start->date().daysTo(m_end->date())) : 0;
    // The model is updated before datesChanged goes out, so listeners find the title, the count
    // and the rows in agreement.
    m_days.setDays(m_start, m_dayCount);
    emit datesChanged();
}

std::pair<QString, QString> RamadanTimingsState::_suhoorIftar(const QDateTime &date)
{
    const QStringList times = PrayerCalc::times24(date);
    // Entry 0 is read as Fajr and entry 5 as Maghrib; value() returns an empty text when the list
    // is shorter.
    const std::optional<int> fajr = hhmmMinutes(times.value(0));
    const std::optional<int> maghrib = hhmmMinutes(times.value(5));
    const int format = PrayerSettings::timeFormatMethod();
    // Fajr at 04:30 is 270 minutes, and an offset of 10 makes suhoor 260, or 04:20. The difference
    // may fall below zero; the formatters wrap it into the previous evening.
    const std::optional<int> suhoor = fajr ? std::optional<int>(*fajr - PrayerSettings::imsakTimeDiff()) : std::nullopt;
    if (format == 3) {
        return {suhoor ? _percTime(*suhoor) : QStringLiteral("-----"),
                maghrib ? _percTime(*maghrib) : times.value(5)};
    }
    return {suhoor ? _formatHHmm(*suhoor, format) : QString(), maghrib ? _formatHHmm(*maghrib, format) : QString()};
}

QString RamadanTimingsState::_percTime(int minutes)
{
    const int m = wrapMinutes(minutes);
    // Minutes become hundredths of an hour, rounded down: 260 minutes is 4 hours and 33
    // hundredths. Minute 59 gives 98, so the fraction never reaches 100.
    return fmt02(m / 60) + QLatin1Char('.') + fmt02((m % 60) * 100 / 60);
}

QString RamadanTimingsState::_formatHHmm(int minutes, int format)
{
    const int m = wrapMinutes(minutes);
    const int h = m / 60;
    const int mm = m % 60;
    if (format == 1 || format == 2) {
        // Maps hours 0 and 12 to 12 and 13 to 1. Format 1 adds AM or PM, format 2 leaves it out,
        // and other values use the 24-hour form below.
        const QString text = fmt02(((h + 11) % 12) + 1) + QLatin1Char(':') + fmt02(mm);
        if (format == 2)
            return text;
        return text + (h < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    }
    return fmt02(h) + QLatin1Char(':') + fmt02(mm);
}

QList<QStringList> RamadanTimingsState::pdfRows() const
{
    QList<QStringList> rows;
    for (int i = 0; i < m_dayCount; ++i) {
        const QDateTime date = m_days.dateForRow(i);
        const auto [suhoor, iftar] = _suhoorIftar(date);
        // The four texts must stay in the order of the PDF's column header: day, date, suhoor,
        // iftar.
        rows.append({QStringLiteral("Day ") + QString::number(i + 1),
                     english().toString(date.date(), QStringLiteral("dd MMM, ddd")), suhoor, iftar});
    }
    return rows;
}

void RamadanTimingsState::setSharing(bool on)
{
    if (m_sharing == on)
        return;
    m_sharing = on;
    emit sharingChanged();
}

void RamadanTimingsState::share(QQuickItem *screen)
{
    if (!screen)
        return;
    std::optional<QRectF> anchor;
    // A global rectangle needs an item with a size and a window; otherwise the share sheet is
    // called without an anchor.
    if (screen->width() > 0 && screen->height() > 0 && screen->window())
        anchor = QRectF(screen->mapToGlobal(QPointF(0, 0)), screen->size());
    _sharePdf(screen->width(), anchor);
}

QCoro::Task<void> RamadanTimingsState::_sharePdf(double pageWidth, std::optional<QRectF> anchor)
{
    // The timer is invalid until an export has ended, so the first tap isn't held back.
    if (m_sharing || (m_sinceShared.isValid() && m_sinceShared.elapsed() < kRepeatTapGuard.count()))
        co_return;
    // Set before the first suspension, so a tap that arrives during the export is turned away
    // above.
    setSharing(true);
    // The screen may be closed while the export runs. After the await, members are reached through
    // this pointer, which becomes null when the object is destroyed.
    QPointer<RamadanTimingsState> self(this);
    try {
        const QList<QStringList> rows = pdfRows();
        const QString disclaimer = L10n::instance().tr(QStringLiteral(
            "*The dates for Ramadan and Eid al-Fitr are provisional and will be confirmed upon the sighting of the new moon."));
        const QString title = ramadanPdfTitle(m_end);
        auto progress = [self](int percent) {
            const QString text = QString::number(percent) + QLatin1Char('%');
            // Different steps can give the same percentage; comparing the text avoids signals
            // without a change.
            if (self && self->m_exportProgress != text) {
                self->m_exportProgress = text;
                emit self->exportProgressChanged();
            }
        };
        const QString path = co_await RamadanPdf::exportPdf(rows, disclaimer, title, pageWidth, progress);
        if (!self)
            co_return;
        // An empty path means that no file was written, and the writer has logged the reason, so
        // there is nothing to share.
        if (!path.isEmpty() && !ShareSheet::instance().share(QString(), {path}, QString(), anchor))
            qCWarning(lcPrayer).noquote() << "Ramadan PDF share failed: the share sheet did not open";
    } catch (const std::exception &error) {
        qCWarning(lcPrayer).noquote() << "Ramadan PDF share failed: " + QString::fromLocal8Bit(error.what());
    } catch (...) {
        qCWarning(lcPrayer).noquote() << "Ramadan PDF share failed: unknown error";
    }
    // Failures are caught above, so this also runs after an error and the button is released.
    if (self) {
        // Started before the flag is cleared, so a listener that reacts to sharingChanged by
        // sharing again already meets the guard.
        self->m_sinceShared.start();
        self->setSharing(false);
    }
}

QString ramadanPdfTitle(const std::optional<QDateTime> &end)
{
    // Trimming drops the space left by the removed year: with an end date in 2027, "Ramadan Timing
    // 2026" becomes "Ramadan Timing 2027" with a single space.
    QString title = L10n::instance().tr(QStringLiteral("Ramadan Timing 2026")).remove(QStringLiteral("2026")).trimmed();
    if (end)
        title += QLatin1Char(' ') + QString::number(end->date().year());
    return title;
}
