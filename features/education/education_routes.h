#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>

// The argument of the salah detail page.
struct SalahDetailArgs
{
    Q_GADGET
    Q_PROPERTY(QString navTitle MEMBER navTitle)
    Q_PROPERTY(QString timeTitle MEMBER timeTitle)
public:
    QString navTitle;
    QString timeTitle;

    // A SalahDetailArgs as it is; a map gives "navTitle" and "timeTitle"
    // (empty when missing); anything else two empty texts.
    static SalahDetailArgs from(const QVariant &argument);

    bool operator==(const SalahDetailArgs &other) const = default;
};
Q_DECLARE_METATYPE(SalahDetailArgs)

// The pillar shown first: an integer argument clamped to 0..4 (Faith,
// Salah, Fasting, Charity, Hajj), else 0.
int pillarStartIndex(const QVariant &argument);

// education, wudu, wuduDetail, pillars, salah, salahDetail.
RouteMap educationRoutes();
