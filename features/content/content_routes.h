#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The argument of a supplication category's detail page.
struct DuaDetailArgs
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QVariantList duas MEMBER duas) // maps with "arabic", "transliteration", "meaning"
public:
    QString title;
    QVariantList duas;

    // A DuaDetailArgs as it is; a map gives "title" (text form, empty when
    // missing) and "duas" (its map entries; empty when missing or not a
    // list); anything else the empty form.
    static DuaDetailArgs from(const QVariant &argument);

    bool operator==(const DuaDetailArgs &other) const = default;
};
Q_DECLARE_METATYPE(DuaDetailArgs)

// The argument of a kalima's detail page.
struct KalimaDetailArgs
{
    Q_GADGET
    Q_PROPERTY(QVariantMap kalima MEMBER kalima)   // one row of the table kalma
    Q_PROPERTY(int kalimaIndex MEMBER kalimaIndex) // from 1; chooses the sound
    Q_PROPERTY(QString title MEMBER title)
public:
    QVariantMap kalima;
    int kalimaIndex = 1;
    QString title;

    // A KalimaDetailArgs as it is; a map gives "kalima" (empty when missing
    // or not a map), "kalimaIndex" truncated (1 when missing or not a
    // number) and "title", else the row's "kalma_title", else empty;
    // anything else the empty form.
    static KalimaDetailArgs from(const QVariant &argument);

    bool operator==(const KalimaDetailArgs &other) const = default;
};
Q_DECLARE_METATYPE(KalimaDetailArgs)

// dua, duaDetail, kalimas, kalimaDetail, namesOfAllah, ramadanWishes, book.
RouteMap contentRoutes();
