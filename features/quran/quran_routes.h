#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>
#include <optional>

// The argument of the verse reader. Chapter 0 opens the favourite verses.
struct QuranDetailArgs
{
    Q_GADGET
    Q_PROPERTY(int indexQuran MEMBER indexQuran)
    Q_PROPERTY(QString title MEMBER title)        // null: the screen chooses its title
    Q_PROPERTY(int selectedRow MEMBER selectedRow) // 0-based row brought into view
public:
    int indexQuran = 0;
    QString title;
    int selectedRow = 0;

    // A QuranDetailArgs as it is; an integer or a text is the chapter; a
    // map (a verse notification's userInfo, the profile's favourites) gives
    // "index"/"indexQuran", "english_name"/"title"/"strNavTitle" and
    // "indexSura"/"selectedRow"; anything else the favourites.
    static QuranDetailArgs parse(const QVariant &argument);
    // A number truncated, else its text parsed as an integer, else 0.
    static int _int(const QVariant &value);

    bool operator==(const QuranDetailArgs &other) const = default;
};
Q_DECLARE_METATYPE(QuranDetailArgs)

// The chapter the chapter list opens on: an integer as it is, any other
// argument's text form parsed as an integer; nothing when that fails.
std::optional<int> quranInitialChapter(const QVariant &argument);

// quran (the chapter list, also the third tab) and quranDetail.
RouteMap quranRoutes();
