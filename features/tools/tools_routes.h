#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QVariantMap>
#include <functional>

// The argument of the tasbih editor: add (edit false) or edit the tasbih
// at index; onSave receives the editor's map and returns false when the
// change could not be stored (the editor then stays open and says so).
struct AddTasbihArgs
{
    Q_GADGET
    Q_PROPERTY(bool edit MEMBER edit)
    Q_PROPERTY(int index MEMBER index)
public:
    bool edit = false;
    int index = 0;
    std::function<bool(const QVariantMap &)> onSave;

    // An AddTasbihArgs as it is; anything else the default record.
    static AddTasbihArgs from(const QVariant &argument);
};
Q_DECLARE_METATYPE(AddTasbihArgs)

// The argument of the zakat form: the record being edited (none when
// adding) and whether it is edited.
struct AddZakatArgs
{
    Q_GADGET
    Q_PROPERTY(QVariantMap dict MEMBER dict)
    Q_PROPERTY(bool hasDict MEMBER hasDict)
    Q_PROPERTY(bool edit MEMBER edit)
public:
    QVariantMap dict;
    bool hasDict = false;
    bool edit = false;

    // An AddZakatArgs as it is; anything else no record, not editing.
    static AddZakatArgs from(const QVariant &argument);

    bool operator==(const AddZakatArgs &other) const = default;
};
Q_DECLARE_METATYPE(AddZakatArgs)

// The list position the counter opens: an integer, or the integer under
// "indexTasbih" of a map; else 0.
int tasbihCountIndex(const QVariant &argument);

// tasbih, addTasbih, tasbihCount, zakat, addZakat.
RouteMap toolsRoutes();
