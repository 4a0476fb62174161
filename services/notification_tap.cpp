/*
 * Turns a notification's userInfo map into the screen it opens. route asks isQuranVerse first and
 * falls back to the number from screenId, while toString renders the same map as text. The tapped
 * notifier is one process-wide object that these methods do not touch.
 */
#include "notification_tap.h"

#include "core/navigation/route_args.h"

#include <QStringList>

bool NotificationTap::isQuranVerse() const
{
    for (const char *key : {"index", "english_name", "meaning"}) {
        const QVariant value = m_userInfo.value(QString::fromLatin1(key));
        if (!value.isValid() || value.isNull())
            return false;
    }
    return true;
}

std::optional<int> NotificationTap::screenId() const
{
    const QVariant value = m_userInfo.value(QStringLiteral("screen_id"));
    // A numeric value is taken as it is; otherwise the text form is parsed, so the text "3" also
    // selects screen 3.
    if (const auto n = RouteArgs::integer(value))
        return n;
    return RouteArgs::parseInt(RouteArgs::text(value).value_or(QString()));
}

std::optional<AppRoute> NotificationTap::route() const
{
    // The verse test comes first, so a payload with the three verse keys and a screen_id opens the
    // verse.
    if (isQuranVerse())
        return AppRoute::quranDetail;
    // 0 has no case, so a missing screen_id ends in default, as does an unknown number such as 12.
    switch (screenId().value_or(0)) {
    case 1: return AppRoute::prayerTimings;
    case 2: return AppRoute::quran;
    case 3: return AppRoute::kalimas;
    case 4: return AppRoute::tasbih;
    case 5: return AppRoute::islamicCalendar;
    case 6: return AppRoute::zakat;
    case 7: return AppRoute::namesOfAllah;
    case 8: return AppRoute::dua;
    case 9: return AppRoute::education;
    case 10: return AppRoute::book;
    case 11: return AppRoute::ramadanWishes;
    default: return std::nullopt;
    }
}

namespace {
QString describe(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (RouteArgs::isMap(value)) {
        QStringList parts;
        const QVariantMap map = RouteArgs::toMap(value);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + describe(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (RouteArgs::isList(value)) {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << describe(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return RouteArgs::text(value).value_or(value.toString());
}
} // namespace

QString NotificationTap::toString() const
{
    return QStringLiteral("NotificationTap(") + describe(m_userInfo) + QLatin1Char(')');
}

ValueNotifier<NotificationTap> &NotificationTap::tapped()
{
    // Allocated once and not deleted, so it stays valid during static destruction.
    static auto *notifier = new ValueNotifier<NotificationTap>;
    return *notifier;
}
