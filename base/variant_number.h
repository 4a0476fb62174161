#pragma once

#include <QMetaType>
#include <QVariant>

// True when the variant holds a number of any integer or floating type (not a
// text that looks like one). Channel replies and stored values arrive with
// whatever numeric type their sender chose.
inline bool isNumericVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
