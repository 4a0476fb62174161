/*
 * Loads the greetings from Wishes.json once, offers them to QML as strings and hands a chosen one,
 * framed by sharedText, to the share sheet. start() has to run before a share, because shareWishAt
 * reads the list it fills. A file that cannot be read or parsed ends as a logged warning and an
 * empty list.
 */
#include "ramadan_wishes_screen.h"
#include "base/log_categories.h"

#include "build_settings.h"
#include "content_common.h"
#include "core/l10n.h"
#include "core/navigation/route_args.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QJsonDocument>

RamadanWishesState::RamadanWishesState(QObject *parent)
    : QObject(parent)
{
}

QStringList RamadanWishesState::parseWishes(const QString &text)
{
    const QVariant decoded = lenientJsonDecode(text);
    if (decoded.metaType().id() != QMetaType::QVariantMap)
        throw std::runtime_error("the wishes file is not an object");
    const QVariant list = decoded.toMap().value(QStringLiteral("Wishes"));
    if (list.metaType().id() != QMetaType::QVariantList)
        throw std::runtime_error("no list under \"Wishes\"");
    QStringList wishes;
    for (const QVariant &wish : list.toList()) {
        // An element without a text form is written as compact JSON inside a one-element array,
        // whose brackets are then cut off: [{"a":1}] becomes {"a":1}.
        if (const auto text = RouteArgs::text(wish))
            wishes << *text;
        else
            wishes << QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{wish}).toJson(QJsonDocument::Compact))
                          .mid(1)
                          .chopped(1);
    }
    return wishes;
}

QString RamadanWishesState::sharedText(const QString &wish)
{
    return QStringLiteral("\n") + L10n::instance().tr(QStringLiteral("Velquor")) + QStringLiteral(" \n\n") + wish
           + QStringLiteral("\n#Velquor \n") + QString::fromUtf8(BuildSettings::storeShortLink);
}

void RamadanWishesState::start()
{
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("ramadan_wish_page_visit"));
    QStringList wishes;
    try {
        const auto text = ContentAssets::readText(QStringLiteral("data/Wishes.json"));
        if (!text)
            throw std::runtime_error("assets/data/Wishes.json cannot be read");
        wishes = parseWishes(*text);
    } catch (const std::exception &e) {
        qCWarning(lcContent).noquote() << QStringLiteral("Something went wrong! ") + QString::fromUtf8(e.what());
        wishes.clear();
    }
    m_wishes = wishes;
    // Set after a failure too: empty() stays false until then, so a list not yet loaded does not
    // count as empty.
    m_loaded = true;
    emit wishesChanged();
}

void RamadanWishesState::shareWish(QQuickItem *rowItem, int row)
{
    shareWishAt(screenRect(rowItem), row);
}

void RamadanWishesState::shareWishAt(const std::optional<QRectF> &origin, int row)
{
    // QList::at() needs a valid index, so a row outside the list, or any row before loading,
    // shares nothing.
    if (row < 0 || row >= m_wishes.size())
        return;
    ShareSheet::instance().share(sharedText(m_wishes.at(row)), {}, L10n::instance().tr(QStringLiteral("Velquor")),
                                 origin);
}
