#include "zakat_format.h"

#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cmath>

QString formatFixed2(double x)
{
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // to_chars with a precision rounds the exact binary value, ties to even,
    // and never consults the locale. The largest double has 309 integer
    // digits.
    std::array<char, 400> buffer{};
    const double magnitude = std::fabs(x);
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                            std::chars_format::fixed, 2);
    Q_ASSERT(error == std::errc());
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    if (std::signbit(x))
        text.prepend(QLatin1Char('-'));
    return text;
}

QString formatWeekYearDate(const QDateTime &date, const QString &separator)
{
    const QDate day = date.date();
    return QStringLiteral("%1%2%3%2%4")
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

namespace {
bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}
} // namespace

std::optional<QString> convertZakatDate(const QString &stamp)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{1,4})$"));
    const auto match = pattern.match(stamp.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    const int year = match.captured(3).toInt();
    // Year 0 is a valid proleptic year here (QDate has none), so the month
    // lengths are our own.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return QStringLiteral("%1-%2-%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}
