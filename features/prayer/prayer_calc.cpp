/*
 * Turns the engine's daily prayer times into display texts, and holds the date arithmetic, Ramadan
 * range and banner loading that the prayer screens share. Times run from the current position
 * through times24 or timesFormatted; hhmmMinutes is the common gate that decides whether a text is
 * a readable time, and unreadable ones pass through unchanged or are skipped. Ramadan dates come
 * from stored texts or else from the tabular calendar. Banners are decoded by hidden images kept
 * per window, which precacheForNow can wait on.
 */
#include "prayer_calc.h"
#include "base/signal_wait.h"

#include "core/hijri_calendar.h"
#include "core/location_service.h"
#include "next_prayer.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/clock.h"

#include "core/app_image.h"

#include <QImageReader>
#include <QLocale>
#include <QtMath>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdio>

QStringList PrayerCalc::times24(const QDateTime &date)
{
    LocationService &location = LocationService::instance();
    const GeoPosition at = location.currentLocation();
    // The fallback position lies in Makkah, so its hours are given in that zone and not in the
    // device's. Anything compared with them must go through inTimesZone first.
    if (location.isKaabaFallback())
        return PrayerSettings::timesInZone(date.date(), at.latitude, at.longitude, LocationService::kMakkahZoneHours);
    return PrayerSettings::timesFor(date, at.latitude, at.longitude);
}

QDateTime PrayerCalc::inTimesZone(const QDateTime &now)
{
    if (!LocationService::instance().isKaabaFallback())
        return now;
    // The instant stays the same but the clock reading and perhaps the date change: at an offset
    // of three hours, 22:00 UTC reads 01:00 of the next day.
    return now.toOffsetFromUtc(int(LocationService::kMakkahZoneHours * 3600));
}

QStringList PrayerCalc::timesFormatted(const QDateTime &date, int format)
{
    QStringList out;
    // Decimal hours come from the engine's unrounded numbers; going through "HH:mm" would first
    // round them to a minute. The zone choice has to match the one in times24.
    if (format == 3) {
        LocationService &location = LocationService::instance();
        const GeoPosition at = location.currentLocation();
        const QList<double> hours24 =
            location.isKaabaFallback()
                ? PrayerSettings::floatTimesInZone(date.date(), at.latitude, at.longitude,
                                                   LocationService::kMakkahZoneHours)
                : PrayerSettings::floatTimesFor(date, at.latitude, at.longitude);
        for (double hours : hours24)
            out << objcPercent2f(hours);
        return out;
    }
    for (const QString &text : times24(date))
        out << formatTime(text, format);
    return out;
}

QString PrayerCalc::formatTime(const QString &text, int format)
{
    const std::optional<int> minutes = hhmmMinutes(text);
    // An entry such as "-----" stays visible as it is, and so does a 24-hour text in a format
    // other than 1 and 2.
    if (!minutes || (format != 1 && format != 2))
        return text;
    const int hour = *minutes / 60;
    const int minute = *minutes % 60;
    // Maps 0 and 12 to 12, and 13 to (24 % 12) + 1 = 1. Format 2 shows this hour without AM or PM.
    const int h12 = ((hour + 11) % 12) + 1;
    QString out = fmt02(h12) + QLatin1Char(':') + fmt02(minute);
    if (format == 1)
        out += hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return out;
}

QString PrayerCalc::decimalHours(const QString &text)
{
    const std::optional<int> minutes = hhmmMinutes(text);
    if (!minutes)
        return text;
    // "05:45" is 345 minutes and gives "5.75".
    return objcPercent2f(*minutes / 60.0);
}

QStringList PrayerCalc::fivePrayers(const QStringList &dayList)
{
    QStringList five = dayList;
    // Sunset at 4 goes before Sunrise at 1: the other order would shift the list and remove
    // Maghrib instead. The size checks let a short list through.
    if (five.size() > 4)
        five.removeAt(4);
    if (five.size() > 1)
        five.removeAt(1);
    return five;
}

const QStringList &PrayerCalc::prayerNames()
{
    static const QStringList names{QStringLiteral("Fajr"), QStringLiteral("Dhuhr"), QStringLiteral("Asr"),
                                   QStringLiteral("Maghrib"), QStringLiteral("Isha")};
    return names;
}

// Counts the prayers before the given minute, relying on ascending times because it stops at the
// first later one. A prayer in its own minute is neither counted nor a stop: with 05:00, 12:00,
// 15:00 and 18:00 at minute 900 the result is 2.
int PrayerCalc::passedCount(const QStringList &five, int minuteOfDay)
{
    int passed = 0;
    for (const QString &text : five) {
        const std::optional<int> minutes = hhmmMinutes(text);
        if (!minutes)
            continue;
        if (*minutes < minuteOfDay)
            ++passed;
        else if (*minutes > minuteOfDay)
            break;
    }
    return passed;
}

const QStringList &PrayerCalc::hijriMonthNames()
{
    static const QStringList names{
        QStringLiteral("Muharram"),        QStringLiteral("Safar"),          QStringLiteral("Rabial-awwal"),
        QStringLiteral("Rabi al-thani"),   QStringLiteral("Jumada al-awwal"), QStringLiteral("Jumada al-thani"),
        QStringLiteral("Rajab"),           QStringLiteral("Shaaban"),        QStringLiteral("Ramadan"),
        QStringLiteral("Shawwal"),         QStringLiteral("Dhu al-Qidah"),   QStringLiteral("Dhu al-Hijjah")};
    return names;
}

QString PrayerCalc::countdownText(qint64 seconds)
{
    // 3725 seconds give 1, 2 and 5, shown as "01:02:05". Hours do not wrap at a day: 90000 seconds
    // read "25:00:00".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds - h * 3600) / 60;
    const qint64 s = seconds - 60 * (seconds / 60);
    return fmt02(h) + QLatin1Char(':') + fmt02(m) + QLatin1Char(':') + fmt02(s);
}

std::optional<int> hhmmMinutes(const QString &text)
{
    // One digit is enough on either side, so "5:7" is read as 307 minutes. Both anchors matter, as
    // a text with AM or PM must not pass for a 24-hour time.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    // "24:00" is refused; the largest result is 1439.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

QString fmt02(qint64 n)
{
    // Negative numbers are written plainly, without padding.
    if (n < 0)
        return QString::number(n);
    // Each second of a countdown comes here: no format string to parse.
    QString text = QString::number(n);
    if (n < 10)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString objcPercent2f(double value)
{
    // Narrowing to float comes first and can change the last digit, so the result may differ from
    // formatting the double directly.
    const float stored = static_cast<float>(value);
    if (std::isnan(stored))
        return QStringLiteral("nan");
    if (std::isinf(stored))
        return stored > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    const double x = stored;
    const double b = x * 100.0;
    // A float times 100 fits a double exactly, so this finds true ties only. All other values are
    // left to snprintf.
    if (b - std::floor(b) != 0.5) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", x);
        return QString::fromLatin1(buffer);
    }
    qint64 n = static_cast<qint64>(std::floor(b));
    // Ties go to the even hundredth, whatever the C library would do: 2.125 gives 212 and "2.12",
    // 2.375 gives 237, then 238 and "2.38". With floor, -2.125 starts at -213 and ends at "-2.12".
    if (n % 2 != 0)
        n += 1;
    const bool negative = n < 0 || (n == 0 && std::signbit(x));
    const qint64 magnitude = n < 0 ? -n : n;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString utcDayString(const QDateTime &date)
{
    // The day is that of UTC: 01:00 on 2 March at +03:00 is written as 1 March.
    const QDate day = date.toUTC().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool sameLocalDay(const QDateTime &a, const QDateTime &b)
{
    // Each date is read in its own value's zone and nothing is converted, so callers must pass
    // both in the same zone.
    return a.date() == b.date();
}

QString monthYearTitle(const QDate &date)
{
    // The calendar year: 29 December 2024 is "Dec 2024".
    return QLocale(QLocale::English, QLocale::UnitedStates).monthName(date.month(), QLocale::ShortFormat)
           + QLatin1Char(' ') + QString::number(date.year());
}

bool appDelegateIsBetweenDate(const QDateTime &date, const std::optional<QDateTime> &start,
                              const std::optional<QDateTime> &end)
{
    // Both ends belong to the range, and a missing end leaves that side open.
    if (start && date < *start)
        return false;
    if (end && date > *end)
        return false;
    return true;
}

// Splits a span into calendar days and a remainder, with both moments read in the clock's zone. A
// day means the same wall time on the next date, which may be 23 or 25 hours away when the clocks
// change.
CalendarDifference calendarDayHourMinuteSecond(const QDateTime &fromIn, const QDateTime &toIn)
{
    const QTimeZone zone = Clock::instance().timeZone();
    const QDateTime from = fromIn.toTimeZone(zone);
    const QDateTime to = toIn.toTimeZone(zone);
    const auto addDays = [&](qint64 k) { return QDateTime(from.date().addDays(k), from.time(), zone); };

    const qint64 totalMs = from.msecsTo(to);
    // A first guess from 24-hour days; the loops correct it. Noon to noon over a 23-hour day
    // guesses 0, then the second loop finds that one calendar day fits and makes it 1.
    qint64 k = (totalMs / 3'600'000) / 24;
    if (to >= from) {
        while (k > 0 && addDays(k) > to)
            --k;
        while (addDays(k + 1) <= to)
            ++k;
    } else {
        // The mirror case for a target in the past: k runs downward and must not step beyond the
        // target.
        while (k < 0 && addDays(k) < to)
            ++k;
        while (addDays(k - 1) >= to)
            --k;
    }
    CalendarDifference out;
    out.days = k;
    // What is left after the whole days, in seconds. For a past target it is zero or negative, and
    // so are the hours, minutes and seconds.
    const qint64 rest = addDays(k).msecsTo(to) / 1000;
    out.hours = rest / 3600;
    out.minutes = (rest - out.hours * 3600) / 60;
    out.seconds = rest - (rest / 60) * 60;
    return out;
}

QStringList ramadanCountdownTexts(const QDateTime &now, const std::optional<QDateTime> &target)
{
    // Without a target the difference is taken to the start of 2001 in UTC, so for a later now the
    // parts are zero or negative.
    const QDateTime to = target.value_or(QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    const CalendarDifference d = calendarDayHourMinuteSecond(now, to);
    return {fmt02(d.days), fmt02(d.hours), fmt02(d.minutes), fmt02(d.seconds)};
}

std::optional<QDateTime> RamadanDates::parse(const std::optional<QString> &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{1,4})$"));
    // A missing text becomes an empty one, which the pattern rejects. The order is day, month,
    // year, as in "1-3-2025".
    const QRegularExpressionMatch match = pattern.match(text.value_or(QString()).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int year = match.captured(3).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt; // the day overflows the month (31-4, 29-2 of a common year)
    return QDateTime(date, QTime(0, 0), Clock::instance().timeZone());
}

QString RamadanDates::startKey()
{
    // startKey and endKey must make the same regional choice, or a range would join the start of
    // one region to the end of another.
    return PrayerSettings::_isSouthAsia() ? QStringLiteral("Ramadan_Start_Date_India")
                                          : QStringLiteral("Ramadan_Start_Date");
}

QString RamadanDates::endKey()
{
    return PrayerSettings::_isSouthAsia() ? QStringLiteral("Ramadan_End_Date_India")
                                          : QStringLiteral("Ramadan_End_Date");
}

std::optional<QString> RamadanDates::storedText(const QString &key)
{
    const QVariant value = Prefs::instance().value(key);
    // Nothing stored is told apart from a stored empty text here, though parse rejects both.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

namespace {
std::pair<QDateTime, QDateTime> ramadanRange()
{
    const std::optional<QDateTime> start = RamadanDates::parse(RamadanDates::storedText(RamadanDates::startKey()));
    const std::optional<QDateTime> end = RamadanDates::parse(RamadanDates::storedText(RamadanDates::endKey()));
    // Stored dates count only as a pair. If either is missing or unreadable, both come from the
    // calendar, so that the two sources are never mixed.
    if (start && end)
        return {*start, *end};
    const QTimeZone zone = Clock::instance().timeZone();
    const auto [first, shawwal] = RamadanDates::calendarRamadan(Clock::instance().now().toTimeZone(zone).date());
    // The calculated range ends at midnight on 1 Shawwal, the moment after Ramadan's last day.
    return {QDateTime(first, QTime(0, 0), zone), QDateTime(shawwal, QTime(0, 0), zone)};
}
} // namespace

std::optional<QDateTime> RamadanDates::start()
{
    // Has a value in every case, because the range falls back to the calendar. It is worked out
    // anew on each call and so follows changed settings.
    return ramadanRange().first;
}

std::optional<QDateTime> RamadanDates::end()
{
    return ramadanRange().second;
}

std::pair<QDate, QDate> RamadanDates::calendarRamadan(const QDate &today)
{
    const QDate adjusted = today.addDays(PrayerSettings::hijriAdjustDay());
    int year = HijriDate::fromGregorian(adjusted).year;
    // From 1 Shawwal on, this year's Ramadan is over and the next one is meant; during Ramadan the
    // current one is still returned.
    if (adjusted >= IslamicCivil::toGregorianDate(year, 10, 1))
        ++year;
    // The year is chosen on the adjusted day, so the results are moved back to real dates. With an
    // adjustment of +1, a tabular start on 18 Feb is returned as 17 Feb, the day whose adjusted
    // date is 1 Ramadan.
    const int shift = -PrayerSettings::hijriAdjustDay();
    return {IslamicCivil::toGregorianDate(year, 9, 1).addDays(shift),
            IslamicCivil::toGregorianDate(year, 10, 1).addDays(shift)};
}

QString PrayerBanners::current()
{
    // Follows the next prayer, not the last one: after Isha it already names tomorrow's first
    // readable prayer.
    return QStringLiteral("banner_") + NextPrayer::at(Clock::instance().now()).name().toLower();
}

QStringList PrayerBanners::all()
{
    QStringList names;
    for (const QString &name : PrayerCalc::prayerNames())
        names << QStringLiteral("banner_") + name.toLower();
    return names;
}

namespace {
// One hidden, asynchronous Image per banner, children of the window's
// content item: the decoded pictures stay in Qt Quick's image cache.
constexpr auto kDecoderQml = R"(import QtQuick
Image { visible: false; asynchronous: true; cache: true }
)";
constexpr auto kHolderName = "sumavelBannerDecoders";

// Turns an Image's status notifications into one typed signal.
class StatusWatch : public QObject
{
    Q_OBJECT
public:
    explicit StatusWatch(QObject *image)
    {
        // Destruction counts as a change too; otherwise a coroutine waiting on a deleted image
        // would never wake.
        connect(image, &QObject::destroyed, this, &StatusWatch::notify);
        const QMetaObject *meta = image->metaObject();
        // The image is known only as a QObject, so the notify signal of "status" is looked up by
        // name. A signal found this way needs a QMetaMethod on the receiving side, which is why
        // notify has to be a declared slot.
        const QMetaMethod notify = meta->property(meta->indexOfProperty("status")).notifySignal();
        connect(image, notify, this, metaObject()->method(metaObject()->indexOfSlot("notify()")));
    }
public slots:
    void notify() { emit changed(); }
signals:
    void changed();
};

// Finds the window's single holder by its object name. Returns null without a window, or when none
// exists and create is false.
QQuickItem *holderOf(QQuickItem *context, bool create)
{
    QQuickWindow *window = context ? context->window() : nullptr;
    QQuickItem *root = window ? window->contentItem() : nullptr;
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems())
        if (child->objectName() == QLatin1String(kHolderName))
            return child;
    if (!create)
        return nullptr;
    // Parented to the content item, the holder and its images go away with the window.
    auto *holder = new QQuickItem(root);
    holder->setObjectName(QString::fromLatin1(kHolderName));
    holder->setVisible(false);
    return holder;
}
} // namespace

QHash<QString, QQuickItem *> PrayerBanners::decoders(QQuickItem *context)
{
    // Keyed by banner name, which precacheAll stores as each image's object name. Empty before the
    // first precaching in this window.
    QHash<QString, QQuickItem *> found;
    if (QQuickItem *holder = holderOf(context, false))
        for (QQuickItem *child : holder->childItems())
            found.insert(child->objectName(), child);
    return found;
}

void PrayerBanners::precacheAll(QQuickItem *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    // An item outside a window has no content item to hold the images, so the work waits for one
    // window change. The connection ends with the item.
    if (engine && !context->window()) {
        // Not placed yet: as soon as it is in a window.
        QPointer<QQuickItem> item(context);
        QObject::connect(context, &QQuickItem::windowChanged, context, [item](QQuickWindow *window) {
            if (item && window)
                precacheAll(item);
        }, Qt::SingleShotConnection);
        return;
    }
    QQuickItem *holder = engine ? holderOf(context, true) : nullptr;
    if (!holder)
        return;
    const QHash<QString, QQuickItem *> existing = decoders(context);
    for (const QString &name : all()) {
        // Makes repeated calls cheap: a banner that already has its image is not loaded again, and
        // one without an asset is left out.
        if (existing.contains(name) || !AppImage::exists(name))
            continue;
        QQmlComponent component(engine);
        component.setData(kDecoderQml, QUrl());
        auto *image = qobject_cast<QQuickItem *>(component.create());
        if (!image)
            continue;
        // Keeps the QML engine's garbage collector from deleting the image. The QObject parent
        // then decides its lifetime, while the parent item puts it in the window's scene.
        QQmlEngine::setObjectOwnership(image, QQmlEngine::CppOwnership);
        image->setObjectName(name);
        image->setParent(holder);
        image->setParentItem(holder);
        const QString asset = AppImage::provider(name);
        // A banner spans the window's width at most: a larger picture is
        // decoded at that width (its height follows), not at its own size.
        const int widest = qCeil(context->window()->width() * context->window()->effectiveDevicePixelRatio());
        // Reads the picture's size without decoding it. A window 400 wide at ratio 2.5 allows 1000
        // pixels, so a picture 1600 wide is decoded at 1000. An unknown size has a negative width
        // and sets no limit.
        if (const QSize natural = QImageReader(QStringLiteral(":/") + asset).size();
            widest > 0 && natural.width() > widest)
            image->setProperty("sourceSize", QSize(widest, 0));
        // Set last, because loading starts here and the size limit must already be in place.
        image->setProperty("source", AppImage::resourceUrl(asset));
    }
}

QCoro::Task<void> PrayerBanners::precacheForNow(QQuickItem *context)
{
    precacheAll(context);
    // Null when the item is not in a window yet or the banner has no image; the task then ends at
    // once instead of waiting.
    QPointer<QQuickItem> image = decoders(context).value(current());
    // Image.Loading is 2; Null 0, Ready 1, Error 3.
    if (!image || image->property("status").toInt() != 2)
        co_return;
    StatusWatch watch(image);
    // The image may vanish during the wait, so the guarded pointer is tested again after every
    // wake-up. An error ends the loop just as success does. The context is not used beyond this
    // point and may be gone by then.
    while (image && image->property("status").toInt() == 2) {
        SignalWait<> changed(&watch, &StatusWatch::changed, std::chrono::milliseconds(-1));
        co_await changed;
    }
}

// Ties each prayer route to its QML page; arguments passed to these routes are ignored.
RouteMap prayerRoutes()
{
    return {
        {AppRoute::prayerTimings, pageIgnoringArgs(QStringLiteral("features/prayer/PrayerTimingsScreen.qml"))},
        {AppRoute::monthlyPrayerTimings,
         pageIgnoringArgs(QStringLiteral("features/prayer/MonthlyPrayerTimingsScreen.qml"))},
        {AppRoute::ramadanTimings, pageIgnoringArgs(QStringLiteral("features/prayer/RamadanTimingsScreen.qml"))},
        {AppRoute::ramadanCountdown, pageIgnoringArgs(QStringLiteral("features/prayer/RamadanCountdownScreen.qml"))},
        {AppRoute::islamicCalendar, pageIgnoringArgs(QStringLiteral("features/prayer/IslamicCalendarScreen.qml"))},
    };
}

#include "prayer_calc.moc"
