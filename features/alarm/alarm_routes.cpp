/*
 * Turns the loosely typed argument of a route into what the alarm pages expect. Each reader checks
 * types and falls back to "none" for what does not fit, so a page still opens on a malformed
 * argument. The tone list's argument is read by fromArgs() and written again by toMap(), which
 * leaves the page a map with at most two known keys.
 */
#include "alarm_routes.h"

#include "core/navigation/route_args.h"

using namespace Qt::StringLiterals;

std::optional<int> alarmAddIndexFrom(const QVariant &argument)
{
    if (RouteArgs::isMap(argument))
        return RouteArgs::integer(RouteArgs::toMap(argument).value(u"index"_s));
    // A QVariant can convert both kinds to a number, so "3" or true might otherwise name a record
    // to edit.
    if (argument.metaType().id() == QMetaType::QString || argument.metaType().id() == QMetaType::Bool)
        return std::nullopt;
    return RouteArgs::integer(argument);
}

SoundListArgs SoundListArgs::fromArgs(const QVariant &argument)
{
    SoundListArgs args;
    if (argument.metaType().id() == QMetaType::QString) {
        args.selectedSoundName = argument.toString();
        return args;
    }
    if (argument.metaType() == QMetaType::fromType<QJSValue>()) {
        // The map as it comes back from a QML property.
        const QJSValue object = argument.value<QJSValue>();
        if (object.isString())
            args.selectedSoundName = object.toString();
        // In JavaScript functions and arrays are objects too, so they are excluded by name before
        // the properties are read.
        if (!object.isObject() || object.isCallable() || object.isArray())
            return args;
        if (object.property(u"selectedSoundName"_s).isString())
            args.selectedSoundName = object.property(u"selectedSoundName"_s).toString();
        const QJSValue function = object.property(u"onSelected"_s);
        // A function's length is its number of declared parameters: function(name) has 1 and is
        // taken, function() has 0 and is left out.
        if (function.isCallable() && function.property(u"length"_s).toInt() == 1)
            args.onSelected = function;
        return args;
    }
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    const QVariant name = map.value(u"selectedSoundName"_s);
    if (name.metaType().id() == QMetaType::QString)
        args.selectedSoundName = name.toString();
    const QVariant callback = map.value(u"onSelected"_s);
    if (callback.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue function = callback.value<QJSValue>();
        if (function.isCallable() && function.property(u"length"_s).toInt() == 1)
            args.onSelected = function;
    }
    return args;
}

QVariantMap SoundListArgs::toMap() const
{
    QVariantMap map;
    // An absent value leaves its key out, so fromArgs() reads this map back to the same result.
    if (selectedSoundName)
        map.insert(u"selectedSoundName"_s, *selectedSoundName);
    if (onSelected.isCallable())
        map.insert(u"onSelected"_s, QVariant::fromValue(onSelected));
    return map;
}

RouteMap alarmRoutes()
{
    return {
        {AppRoute::alarm, pageIgnoringArgs(u"features/alarm/AlarmScreen.qml"_s)},
        {AppRoute::alarmAdd, [](const QVariant &args) {
             const std::optional<int> index = alarmAddIndexFrom(args);
             // The test is on the optional, not the number, since index 0 is the first record.
             // Without an index the page gets no argument and opens as a new alarm.
             return index ? RoutePage::of(u"features/alarm/AlarmAddScreen.qml"_s, *index)
                          : RoutePage::of(u"features/alarm/AlarmAddScreen.qml"_s);
         }},
        {AppRoute::soundList, [](const QVariant &args) {
             return RoutePage::of(u"features/alarm/SoundListScreen.qml"_s, SoundListArgs::fromArgs(args).toMap());
         }},
    };
}
