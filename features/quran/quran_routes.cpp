/*
 * Maps the chapter list and the verse reader to their QML pages and turns a loosely typed route
 * argument into the one form each page takes. The conversion runs when a route's function is
 * called: the list gets a chapter number or an invalid QVariant, the reader a QuranDetailArgs.
 */
#include "quran_routes.h"

#include "core/navigation/route_args.h"

int QuranDetailArgs::_int(const QVariant &value)
{
    return RouteArgs::numberOrText(value).value_or(0);
}

QuranDetailArgs QuranDetailArgs::parse(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<QuranDetailArgs>(argument))
        return *same;
    QuranDetailArgs args;
    if (const auto n = RouteArgs::integer(argument)) {
        args.indexQuran = *n;
    } else if (argument.typeId() == QMetaType::QString) {
        args.indexQuran = _int(argument);
    } else if (RouteArgs::isMap(argument)) {
        const QVariantMap map = RouteArgs::toMap(argument);
        // The first key with a non-null value ends the search, even if that value has no text
        // form; the title is then null.
        for (const char *key : {"english_name", "title", "strNavTitle"}) {
            const QString name = QString::fromLatin1(key);
            const QVariant value = map.value(name);
            if (value.isValid() && !value.isNull()) {
                args.title = RouteArgs::text(value).value_or(QString());
                break;
            }
        }
        // Presence decides, not readability: {"index": "x", "indexQuran": 5} yields 0, the
        // favourites, without trying the second key.
        args.indexQuran = _int(map.contains(QStringLiteral("index")) ? map.value(QStringLiteral("index"))
                                                                    : map.value(QStringLiteral("indexQuran")));
        args.selectedRow = _int(map.contains(QStringLiteral("indexSura")) ? map.value(QStringLiteral("indexSura"))
                                                                         : map.value(QStringLiteral("selectedRow")));
    }
    return args;
}

std::optional<int> quranInitialChapter(const QVariant &argument)
{
    if (const auto n = RouteArgs::integer(argument))
        return n;
    // Unlike _int, a failed parse stays empty here, so that "abc" means no initial chapter instead
    // of chapter 0.
    if (const auto text = RouteArgs::text(argument))
        return RouteArgs::parseInt(*text);
    return std::nullopt;
}

RouteMap quranRoutes()
{
    return {
        {AppRoute::quran, [](const QVariant &args) {
             const auto chapter = quranInitialChapter(args);
             return RoutePage::of(QStringLiteral("features/quran/QuranScreen.qml"),
                                  chapter ? QVariant(*chapter) : QVariant());
         }},
        {AppRoute::quranDetail, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/quran/QuranDetailScreen.qml"),
                                  QVariant::fromValue(QuranDetailArgs::parse(args)));
         }},
    };
}
