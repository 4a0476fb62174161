#pragma once

#include "core/navigation/app_route.h"
#include "core/value_notifier.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A tapped notification: the userInfo of its payload (an empty map when the
// payload has none) and the screen it opens.
class NotificationTap
{
public:
    NotificationTap() = default;
    explicit NotificationTap(QVariantMap userInfo) : m_userInfo(std::move(userInfo)) {}

    const QVariantMap &userInfo() const { return m_userInfo; }

    // A verse of the day: "index", "english_name" and "meaning" all present
    // and not null.
    bool isQuranVerse() const;
    // screen_id as an integer, or its text form parsed as one.
    std::optional<int> screenId() const;
    // quranDetail for a verse, else the screen of screenId (1..11), else nothing.
    std::optional<AppRoute> route() const;
    // "NotificationTap({key: value, ...})".
    QString toString() const;

    // The last tapped notification; the home shell takes it and resets it.
    static ValueNotifier<NotificationTap> &tapped();

private:
    QVariantMap m_userInfo;
};
