/*
 * Builds the JSON record of an alarm and reads single values back from stored ones. created() and
 * edited() share build(), so new and edited records have the same keys in the same order and
 * differ in identifier prefix and in where the creation stamp comes from. The time of day is
 * written twice, in 12-hour form and within the 24-hour date text; parseAlarmTime() reads the
 * first. The readers accept missing or oddly typed values and fall back to empty or false.
 */
#include "alarm_record.h"

#include "platform/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The insert order is the key order of the record. The creation value is a QVariant because an
// edit may pass null, and the update stamp is stored as text.
OrderedJsonObject build(const QVariant &created, const QString &identifier, qint64 stamp,
                        const AlarmRecord::Values &values)
{
    OrderedJsonObject record;
    record.insert(QLatin1String(AlarmRecord::kCreateTimestamp), created);
    record.insert(QLatin1String(AlarmRecord::kIdentifier), identifier);
    record.insert(QLatin1String(AlarmRecord::kLastUpdateTimestamp), QString::number(stamp));
    record.insert(QLatin1String(AlarmRecord::kTitle), values.title);
    record.insert(QLatin1String(AlarmRecord::kIsRepeat), values.repeat);
    record.insert(QLatin1String(AlarmRecord::kWeekdays), QVariant(values.weekdays));
    record.insert(QLatin1String(AlarmRecord::kDateTime), AlarmRecord::alarmDateTime(values.time));
    record.insert(QLatin1String(AlarmRecord::kTime), AlarmRecord::alarmTime(values.time.time()));
    record.insert(QLatin1String(AlarmRecord::kSound), values.sound);
    record.insert(QLatin1String(AlarmRecord::kStatus), true);
    return record;
}

} // namespace

OrderedJsonObject AlarmRecord::created(const Values &values, qint64 stamp)
{
    const QString s = QString::number(stamp);
    return build(s, u"New ALARM_"_s + values.title + u'_' + s, stamp, values);
}

OrderedJsonObject AlarmRecord::edited(const OrderedJsonObject &previous, const Values &values, qint64 stamp)
{
    const QVariant created = previous.value(QLatin1String(kCreateTimestamp));
    // A missing key reads as an invalid variant, which is turned into an explicit null so that the
    // key is still written.
    return build(created.isValid() ? created : QVariant::fromValue(nullptr),
                 u"ALARM_"_s + values.title + u'_' + QString::number(stamp), stamp, values);
}

qint64 AlarmRecord::stampNow()
{
    return stampOf(Clock::instance().now().toMSecsSinceEpoch());
}

qint64 AlarmRecord::stampOf(qint64 msecsSinceEpoch)
{
    // 1,499 ms gives 1 and 1,500 ms gives 2.
    return qint64(std::llround(double(msecsSinceEpoch) / 1000.0));
}

QString AlarmRecord::alarmTime(const QTime &time)
{
    const int hour = time.hour();
    // Midnight and noon both show as 12, and 13 shows as 01 once padded.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return u"%1:%2 %3"_s.arg(shown, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? u"AM"_s : u"PM"_s);
}

QString AlarmRecord::alarmDateTime(const QDateTime &time)
{
    const QDate d = time.date();
    // 7 March 2024 at 18:05 gives "07.03.2024 18:05", in the time's own zone.
    return u"%1.%2.%3 %4:%5"_s.arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year())
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QTime> AlarmRecord::parseAlarmTime(const QString &text)
{
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2}) ?(AM|PM)$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern checks only the number of digits, so "0:30 AM", "13:00 PM" and "7:75 AM" get
    // this far and are refused here.
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    // 12:30 AM becomes 00:30, 12:00 PM stays 12:00 and 5:07 PM becomes 17:07.
    return QTime(hour % 12 + (m.captured(3).toUpper() == u"PM"_s ? 12 : 0), minute);
}

QString AlarmRecord::text(const QVariant &value)
{
    return OrderedJson::textOf(value);
}

QStringList AlarmRecord::weekdays(const OrderedJsonObject &record)
{
    const QVariant value = record.value(QLatin1String(kWeekdays));
    QStringList out;
    // Records made by build() hold a QStringList; a QVariantList is taken as well. Anything else,
    // a missing key included, gives an empty list.
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return out;
    for (const QVariant &entry : value.toList())
        out << text(entry);
    return out;
}

bool AlarmRecord::isDayOn(const OrderedJsonObject &record, int index)
{
    // value() returns an empty text for an index outside the list, so a day that was not stored
    // counts as off.
    return weekdays(record).value(index) == u"1"_s;
}

bool AlarmRecord::isRepeat(const OrderedJsonObject &record)
{
    const QVariant value = record.value(QLatin1String(kIsRepeat));
    // The type is tested first because toBool() alone would also accept the number 1 or the text
    // "true".
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

QStringList AlarmRecord::toneNames()
{
    QStringList names;
    for (int i = 0; i < kToneCount; ++i)
        names << u"Alarm"_s + QString::number(i);
    return names;
}
