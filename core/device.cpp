/*
 * Sorts a screen size into classes by its shorter side, so turning the screen can change only the
 * landscape answer.
 */
#include "device.h"

#include <algorithm>

namespace {
qreal shortestSide(QSizeF screen)
{
    return std::min(screen.width(), screen.height());
}
} // namespace

bool Device::isPad(QSizeF screen)
{
    return shortestSide(screen) >= kPadMinSide;
}

bool Device::isDuoOpen(QSizeF screen)
{
    return isPad(screen) && shortestSide(screen) < kFullPadMinSide;
}

bool Device::isDuoLandscape(QSizeF screen)
{
    return isPad(screen) && screen.width() > screen.height();
}
