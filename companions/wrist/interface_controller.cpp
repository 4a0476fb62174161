/*
 * Drives the next-prayer screen from the delegate's choice of the next entry. The delegate's
 * signal leads to refreshView, which copies the name and time, while a one-second timer works out
 * the countdown from the due time. When that time has passed, the timer asks the delegate to
 * choose again, which comes back through the same signal. The busy indicator runs from
 * construction until the first refresh.
 */
#include "interface_controller.h"

#include "device_time.h"
#include "extension_delegate.h"

#include <QLocale>
#include <cmath>

InterfaceController::InterfaceController(ExtensionDelegate *delegate, QObject *parent)
    : QObject(parent), m_delegate(delegate)
{
    connect(m_delegate, &ExtensionDelegate::UpdatePrayerUpNext, this, &InterfaceController::refreshView);
    m_topGroupVisible = false;
    WatchActivityIndicator::startActivityIndicator(&m_indicator);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &InterfaceController::timerMethod);
    m_timer.start();
}

void InterfaceController::didBecomeActive()
{
    timeSlider();
    refreshView();
}

void InterfaceController::refreshView()
{
    m_title = m_delegate->nextTitle();
    m_time = m_delegate->nextTime();
    m_caption = QStringLiteral("Time Left");
    m_topGroupVisible = true;
    WatchActivityIndicator::stopActivityIndicator(&m_indicator);
    emit textsChanged();
}

void InterfaceController::timerMethod()
{
    if (!m_delegate->prayerDate())
        return;
    const QDateTime now = ExtensionDelegate::nowToTheSecond();
    qint64 remaining = now.secsTo(*m_delegate->prayerDate());
    // Zero still shows as "00:00:00"; the new choice comes with the first tick after the due
    // second.
    if (remaining < 0) {
        m_delegate->compare_Prayer(); // refreshes the texts through UpdatePrayerUpNext
        if (!m_delegate->prayerDate())
            return;
        // Clamped because the newly chosen entry may still lie before the instant read above.
        remaining = std::max<qint64>(0, now.secsTo(*m_delegate->prayerDate()));
    }
    const QString text = timeFormat(double(remaining));
    if (text != m_timeLeft) {
        m_timeLeft = text;
        emit textsChanged();
    }
}

QString InterfaceController::timeFormat(double seconds)
{
    const qint64 s = qint64(std::floor(seconds));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (s < 60)
        return QStringLiteral("00:00:") + two(s);
    const qint64 m = s / 60;
    // 754 seconds give m = 12 and r = 34, so "00:12:34".
    const qint64 r = s - 60 * m;
    if (m <= 59)
        return QStringLiteral("00:") + two(m) + QLatin1Char(':') + two(r);
    // Hours are not padded: 3725 seconds give m = 62 and r = 5, so "1:02:05".
    return QString::number(m / 60) + QLatin1Char(':') + two(m % 60) + QLatin1Char(':') + two(r);
}

void InterfaceController::timeSlider()
{
    const int hour = ExtensionDelegate::nowToTheSecond().time().hour();
    // At 14 hours 1400 / 24 is cut to 58, so 59 frames play; the range runs from 1 at midnight to
    // 96 at 23 hours.
    m_mainGroup.play(QStringLiteral("singleArc"), arcFrames(hour), 1000, false);
}
