#pragma once

#include "core/navigation/route_map.h"

#include <QJSValue>
#include <QString>
#include <optional>

// The editor's argument: an integer is the index of the record to edit; a
// map gives its "index" entry (an integer, or null); anything else or
// nothing means a new alarm.
std::optional<int> alarmAddIndexFrom(const QVariant &argument);

// The tone list's argument: a text is the tone shown as selected; a map
// gives "selectedSoundName" (a text, or null) and "onSelected" (taken only
// when it is a function of one argument); anything else gives neither.
struct SoundListArgs
{
    std::optional<QString> selectedSoundName;
    QJSValue onSelected; // undefined when none

    static SoundListArgs fromArgs(const QVariant &argument);
    // The form the tone list page takes as its routeArgs.
    QVariantMap toMap() const;
};

// alarm (the list), alarmAdd (the editor) and soundList (the tone list).
RouteMap alarmRoutes();
