/*
 * Keeps the watch's settings and derives from them the day's prayer times and the next prayer.
 * Settings come from the store at launch or from the phone through WatchSession, and both routes
 * fill m_dictGET first, because compute() reads everything from it. The times exist in two forms:
 * one in the user's format for display, and a 24-hour one that compare_Prayer() can set against
 * the clock. Signals then tell the views to refresh.
 */
#include "extension_delegate.h"
#include "base/log_categories.h"

#include "device_time.h"
#include "pray_time.h"
#include "watch_session.h"
#include "wrist_store.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

namespace {
const QString kSettingDic = QStringLiteral("SettingDic");
constexpr int kSunset = 4; // the engine's fifth time, which the watch leaves out

QString formatted(const QVariant &time)
{
    // Text passes unchanged; a number is written as decimal hours, so 5.25 gives "5.25", not
    // "5:15".
    if (time.metaType().id() == QMetaType::QString)
        return time.toString();
    const double hours = time.toDouble();
    if (!std::isfinite(hours))
        return QStringLiteral("-----");
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", hours);
    return QString::fromLatin1(text);
}
} // namespace

ExtensionDelegate::ExtensionDelegate(WristStore *store, QObject *parent) : QObject(parent), m_store(store) {}

QDateTime ExtensionDelegate::nowToTheSecond()
{
    const QDateTime now = companion::DeviceTime::now().toTimeZone(companion::DeviceTime::zone());
    // Dropping the milliseconds lets 05:12:00.400 equal an entry at 05:12, which compare_Prayer()
    // then still counts as next.
    return now.addMSecs(-now.time().msec());
}

void ExtensionDelegate::applicationDidFinishLaunching(WatchSession *session)
{
    if (const auto stored = m_store->text(kSettingDic)) {
        QString why;
        if (auto settings = WatchSettings::parse(stored->toUtf8(), &why)) {
            m_dictGET = std::move(settings);
            m_arrPrayerTime = getPayerTime(nowToTheSecond().date());
            compare_Prayer();
            emit UpdatePrayerView();
            emit UpdatePrayerUpNext();
        } else {
            qCWarning(lcWatch).noquote() << "ExtensionDelegate: stored settings unreadable (" + why + "), not used";
        }
    }
    qCInfo(lcWatch).noquote() << (m_dictGET ? QString::fromUtf8(m_dictGET->json) : QStringLiteral("(null)"));
    if (!session)
        return;
    // Connected before activate(), so an activation that completes at once is not missed.
    connect(session, &WatchSession::activationDidComplete, this, [this, session] { requestData(session); });
    connect(session, &WatchSession::didReceiveMessage, this, [this](const QByteArray &message) { receive(message); });
    qCInfo(lcWatch, "SESSION AVAIBLE");
    session->activate();
}

void ExtensionDelegate::requestData(WatchSession *session)
{
    qCInfo(lcWatch, "\niPhone WCSession activation did complete\n");
    const auto logError = [this](const QString &) {
        m_answered = true;
        qCInfo(lcWatch).noquote() << QString();
    };
    session->sendMessage(QByteArrayLiteral("{\"action\":\"getData\"}"),
                         [this, logError](const QByteArray &reply) {
                             // Set for any answer, errors and refused settings included.
                             m_answered = true;
                             // The host answers with an error object until App has sent settings.
                             const QJsonObject o = QJsonDocument::fromJson(reply).object();
                             // Only an object whose sole key is "error" counts as a failure;
                             // anything else must pass the parser in receive().
                             if (o.size() == 1 && o.contains(QStringLiteral("error")))
                                 logError(o.value(QStringLiteral("error")).toString());
                             else
                                 receive(reply);
                         },
                         logError);
}

bool ExtensionDelegate::receive(const QByteArray &json)
{
    QString why;
    // Parsed before anything is touched, so a bad message changes neither memory nor store.
    const auto settings = WatchSettings::parse(json, &why);
    if (!settings) {
        qCWarning(lcWatch).noquote() << "ExtensionDelegate: settings refused (" + why + "), the stored ones stay";
        return false;
    }
    qCInfo(lcWatch).noquote() << "Get Data" << QString::fromUtf8(settings->json);
    apply(*settings);
    return true;
}

void ExtensionDelegate::apply(const WatchSettings &settings)
{
    m_dictGET = settings;
    // The JSON is stored as received, and the next launch puts it through the same parser.
    m_store->setText(kSettingDic, QString::fromUtf8(settings.json));
    m_arrPrayerTime = getPayerTime(nowToTheSecond().date());
    compare_Prayer();
    emit UpdatePrayerView();
    emit UpdatePrayerUpNext();
}

QStringList ExtensionDelegate::compute(const QDate &day, qint64 format) const
{
    if (!m_dictGET || !day.isValid())
        return {};
    const WatchSettings &s = *m_dictGET;
    companion::PrayTime engine(s.juristicMethod, s.calculationMethod);
    engine.setHighLatitudsMethod(s.adjustMethod);
    engine.setTimeFormat(format);
    // The zone in force on that day (at its local noon), so a day across a
    // clock change gets its own offset.
    const QDateTime noon(day, QTime(12, 0), companion::DeviceTime::zone());
    // A manual place's times in the place's zone, as the app shows them.
    const double zone = s.daylightSavingHours() + s.placeHoursOn(day).value_or(companion::PrayTime::getTimeZone(noon));
    QVariantList times = engine.prayerTimesDate(noon, s.latitude, s.longitude, zone);
    // The removal below and the row numbers rely on exactly seven entries; any other count is
    // treated as no times.
    if (times.size() != 7)
        return {};
    times.removeAt(kSunset);
    QStringList out;
    for (const QVariant &t : std::as_const(times))
        out << formatted(t);
    return out;
}

QStringList ExtensionDelegate::getPayerTime(const QDate &day) const
{
    return m_dictGET ? compute(day, m_dictGET->timeFormatMethod) : QStringList();
}

QStringList ExtensionDelegate::times24(const QDate &day) const
{
    // Format 0 is the form compare_Prayer() reads as HH:mm, whatever format the user sees.
    return compute(day, 0);
}

void ExtensionDelegate::compare_Prayer()
{
    // Everything is reset first, so without settings there is no next row or date, only the first
    // title and an empty time.
    m_arrPrayerComplete.clear();
    m_prayerDate.reset();
    m_nextRow = -1;
    m_nextTitle = arrPrayerTitle.first();
    m_nextTime.clear();
    if (m_dictGET) {
        const QDateTime now = nowToTheSecond();
        const QTimeZone zone = companion::DeviceTime::zone();
        // The first readable entry of the day not yet passed: at hh:mm:00 an
        // entry at hh:mm is still next, from hh:mm:01 on it has passed.
        const auto firstAfter = [&](const QDate &day, const QDateTime &from) -> int {
            const QStringList times = times24(day);
            for (int i = 0; i < times.size(); ++i) {
                const QTime t = QTime::fromString(times[i], QStringLiteral("HH:mm"));
                // An unreadable entry such as "-----" is skipped but keeps its index, so rows
                // still match arrPrayerTitle.
                if (!t.isValid())
                    continue;
                const QDateTime at(day, t, zone);
                if (at >= from) {
                    m_prayerDate = at;
                    return i;
                }
            }
            return -1;
        };
        const QDate today = now.date();
        const QStringList today24 = times24(today);
        int row = firstAfter(today, now);
        if (row >= 0) {
            m_nextRow = row;
            // With 05:10, 06:40, 12:50, 16:05, 18:20 and 19:45 at 13:00, row is 3 and the first
            // three entries are complete.
            m_arrPrayerComplete = today24.mid(0, row);
            m_nextTitle = arrPrayerTitle.value(row);
            m_nextTime = getPayerTime(today).value(row);
        } else {
            // All of today has passed, so the search starts at tomorrow's midnight. m_nextRow
            // stays -1, because the title, time and date found belong to no row of today.
            m_arrPrayerComplete = today24;
            const QDate tomorrow = today.addDays(1);
            row = firstAfter(tomorrow, QDateTime(tomorrow, QTime(0, 0), zone));
            if (row >= 0) {
                m_nextTitle = arrPrayerTitle.value(row);
                m_nextTime = getPayerTime(tomorrow).value(row);
            } else {
                // Neither day has a readable time; m_prayerDate stays unset.
                m_nextTime = QStringLiteral("-----");
            }
        }
    }
    emit UpdatePrayerUpNext();
}
