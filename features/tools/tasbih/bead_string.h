#pragma once

#include <QPointF>
#include <QRectF>
#include <array>

// The string of the bead counter: a quadratic Bézier curve across the
// screen below the card, the touch rectangle around it and the nine rest
// slots of the beads (four at the start of the string, five at its end).
// Screen coordinates.
struct BeadString
{
    static constexpr int kBeads = 9;
    static constexpr int kWalkSteps = 1000;
    static constexpr int kSamples = 101;

    QPointF p0, c, p2;
    QRectF touch;
    double length = 0;    // by the 1000-step walk
    double diameter = 0;  // of a bead
    double spacing = 0;   // between slots along the string
    std::array<double, kBeads> slotT{};
    std::array<QPointF, kBeads> rests{}; // the rest positions

    // For the available width w, the screen height h, the distance from the
    // top of the screen to the counter (inset) and the card height.
    static BeadString layout(double w, double h, double inset, double cardHeight, bool padLandscape);

    QPointF pointAt(double t) const;
    // The length by 50 equal steps of t.
    double estimateLength() const;
    // The nearest of the parameters 0, 0.01 ... 1 to a point (the first wins).
    double nearestT(const QPointF &point) const;
    // The height of the tap curve at x, relative to the touch rectangle.
    static double curveY(double x, double width, double height);
};
