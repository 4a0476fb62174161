/*
 * Turns the loosely typed argument of a navigation request into what the assistant's pages expect,
 * and ties the three assistant routes to their QML pages. The chat and history entries convert
 * their argument inside the route's builder, while the start page ignores its own.
 */
#include "quran_ai_routes.h"

#include "core/navigation/route_args.h"

ChatRoomArgs ChatRoomArgs::from(const QVariant &argument)
{
    // A ready-made record is returned before the map test, so a typed caller, such as the start
    // page's send sequence, gets its fields through unchanged.
    if (const auto same = RouteArgs::record<ChatRoomArgs>(argument))
        return *same;
    ChatRoomArgs args;
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    const auto text = [&map](const char *key) {
        return RouteArgs::text(map.value(QString::fromLatin1(key))).value_or(QString());
    };
    args.lastAskedQuestion = text("lastAskedQuestion");
    args.lastAskedQuestionNOInsruction = text("lastAskedQuestionNOInsruction");
    args.isfromHistroy = RouteArgs::isTrue(map.value(QStringLiteral("isfromHistroy")));
    args.chatRoomID = text("chatRoomID");
    args.isAssistance = RouteArgs::isTrue(map.value(QStringLiteral("isAssistance")));
    // Falls back to an empty but non-null string, matching the struct's default, where the other
    // texts become null when the key gives no text.
    args.isAssitacneHistory = RouteArgs::text(map.value(QStringLiteral("isAssitacneHistory"))).value_or(QStringLiteral(""));
    args.assistaceType = text("assistaceType");
    return args;
}

bool historyIsFromQuranAi(const QVariant &argument)
{
    if (RouteArgs::isTrue(argument))
        return true;
    return RouteArgs::isMap(argument) && RouteArgs::isTrue(RouteArgs::toMap(argument).value(QStringLiteral("isFromQuranAi")));
}

RouteMap quranAiRoutes()
{
    return {
        {AppRoute::quranAI, pageIgnoringArgs(QStringLiteral("features/quran_ai/QuranAIScreen.qml"))},
        {AppRoute::quranAIChat, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/quran_ai/ChatRoomScreen.qml"),
                                  QVariant::fromValue(ChatRoomArgs::from(args)));
         }},
        {AppRoute::quranAIHistory, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/quran_ai/HistoryScreen.qml"), historyIsFromQuranAi(args));
         }},
    };
}
