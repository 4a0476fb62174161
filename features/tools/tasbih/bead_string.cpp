/*
 * Computes where the bead counter's curve, its touch area and its nine resting beads lie. layout
 * derives the curve from the screen measures, walks it to get distances along it, and turns these
 * into curve parameters and points. The other methods query a finished layout, except curveY,
 * which needs only a size.
 */
#include "bead_string.h"

#include <algorithm>
#include <cmath>

BeadString BeadString::layout(double w, double h, double inset, double cardHeight, bool padLandscape)
{
    BeadString s;
    const double top = inset + 40 + cardHeight + 40;
    const double r = 0.4 * h;
    s.touch = QRectF(0, top, w, r);
    const double unit = padLandscape ? h * 744 / 1133 : w;
    const double u = unit / 8;
    // For a width of 400 outside pad landscape, u is 50, slots lie 60 apart and a bead is about
    // 66.7 across.
    s.spacing = u + 10;
    s.diameter = unit / 6;
    s.p0 = QPointF(-u, 0.8 * h);
    s.c = QPointF(0.3 * w, top + 0.2 * r);
    s.p2 = QPointF(w + 1.4 * u, padLandscape ? std::max(0.55 * h, top + 20) : 0.55 * h);

    // The running length of the 1000-step walk, then the first t reaching
    // each slot's distance (4 from the start, 5 back from the end).
    std::array<double, kWalkSteps + 1> running{};
    QPointF previous = s.p0;
    for (int j = 1; j <= kWalkSteps; ++j) {
        const QPointF p = s.pointAt(double(j) / kWalkSteps);
        running[j] = running[j - 1] + std::hypot(p.x() - previous.x(), p.y() - previous.y());
        previous = p;
    }
    s.length = running[kWalkSteps];
    // Equal steps of t are not equal distances, hence the search in the running lengths. The
    // search starts at step 1, so distance 0 gives t = 0.001; a distance beyond the end gives 1.
    auto firstReaching = [&running](double distance) {
        for (int j = 1; j <= kWalkSteps; ++j)
            if (running[j] >= distance)
                return double(j) / kWalkSteps;
        return 1.0;
    };
    for (int i = 0; i < 4; ++i)
        s.slotT[i] = firstReaching(i * s.spacing);
    // k = 0 lies four spacings before the end and k = 4 at the end itself, so slots 4 to 8 run in
    // string order.
    for (int k = 0; k < 5; ++k)
        s.slotT[4 + k] = firstReaching(s.length - (4 - k) * s.spacing);
    for (int i = 0; i < kBeads; ++i)
        s.rests[i] = s.pointAt(s.slotT[i]);
    return s;
}

QPointF BeadString::pointAt(double t) const
{
    const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, d = t * t;
    return {a * p0.x() + b * c.x() + d * p2.x(), a * p0.y() + b * c.y() + d * p2.y()};
}

double BeadString::estimateLength() const
{
    double total = 0;
    QPointF previous = p0;
    for (int j = 1; j <= 50; ++j) {
        const QPointF p = pointAt(j / 50.0);
        total += std::hypot(p.x() - previous.x(), p.y() - previous.y());
        previous = p;
    }
    return total;
}

double BeadString::nearestT(const QPointF &point) const
{
    double best = 0;
    double bestDistance = INFINITY;
    for (int i = 0; i < kSamples; ++i) {
        const double t = i / 100.0;
        const QPointF p = pointAt(t);
        // Squared distances order the same way as real ones and spare the root.
        const double d = (p.x() - point.x()) * (p.x() - point.x()) + (p.y() - point.y()) * (p.y() - point.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

double BeadString::curveY(double x, double width, double height)
{
    if (width <= 0)
        return 0;
    const double a = std::clamp(x / width, 0.0, 1.0);
    // Solves x/width = 0.6t + 0.4t² for t, the curve with control point at 0.3 of the width: a = 0
    // gives 0, a = 1 gives (7 - 3) / 4 = 1. The height thus runs from the full height at the left
    // to 40 at the right.
    const double t = (std::sqrt(40 * a + 9) - 3) / 4;
    return (1 - t) * (1 - t) * height + 2 * (1 - t) * t * 0.2 * height + 40 * t * t;
}
