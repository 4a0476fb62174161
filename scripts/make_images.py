#!/usr/bin/env python3
"""Draws Sumavel's image catalogue as SVG.

Every picture is composed from the small library of hand-written shapes
below, in one style: rounded line icons with a light fill. Coloured pictures
use the app's blue family; template pictures (tinted by the caller) are
black shapes whose softer areas are black at a lower opacity, so they stay
single-colour and take any tint.

Writes:
  assets/svg/img/<name>.svg   drawings of the catalogue's PNG images
  assets/img/<name>.svg       the catalogue's vector images, shipped as SVG
  assets/svg/splash_logo.svg  the splash screen's logo (the SplashLogo drawing)
  assets/svg/img/manifest.tsv name, type (png|svg), template flag,
                              width and height (pixels for png, points for svg)
  assets/svg/wrist/<name>.svg the watch's image sequences: the day arc
                              singleArc0..95 and the busy indicator
                              Activity0..29, with their manifest.tsv

Run from anywhere: python3 scripts/make_images.py [--check]
(--check writes nothing and fails when a committed file differs from the drawing)
"""
import math
import random
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BLUE = "#007FFF"
DARK = "#0059B3"
DEEP = "#003D7A"
MID = "#4DA6FF"
PALE = "#CCE5FF"
MIST = "#EAF4FF"
GOLD = "#FFC24D"
WHITE = "#FFFFFF"


def fmt(v):
    if isinstance(v, float):
        s = ("%.2f" % v).rstrip("0").rstrip(".")
        return "0" if s == "-0" else s
    return str(v)


class Pen:
    """Drawing style: colours and stroke width of one picture."""

    def __init__(self, template=False, bold=False):
        self.template = template
        self.bold = bold
        self.sw = 7.5 if bold else 5.0
        if template:
            self.line = self.solid = self.accent = "#000000"
            self.fill, self.fo = "#000000", 0.28
            self.soft, self.so = "#000000", 0.5
            self.hi, self.ho = "#000000", 0.0
        else:
            self.line, self.solid, self.accent = BLUE, BLUE, DARK
            self.fill, self.fo = PALE, 1.0
            self.soft, self.so = MID, 1.0
            self.hi, self.ho = WHITE, 1.0

    # --- element helpers -------------------------------------------------
    def stroke(self, d, w=None, color=None, cap="round", op=None):
        o = "" if op is None else ' stroke-opacity="%s"' % fmt(op)
        return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
                'stroke-linejoin="round"%s/>' % (d, color or self.line, fmt(w or self.sw), cap, o))

    def area(self, d, w=None, rule=None):
        r = ' fill-rule="%s"' % rule if rule else ""
        return ('<path d="%s" fill="%s" fill-opacity="%s"%s stroke="%s" stroke-width="%s" '
                'stroke-linejoin="round" stroke-linecap="round"/>'
                % (d, self.fill, fmt(self.fo), r, self.line, fmt(w or self.sw)))

    def solidp(self, d, color=None, op=None, rule=None):
        o = "" if op is None else ' fill-opacity="%s"' % fmt(op)
        r = ' fill-rule="%s"' % rule if rule else ""
        return '<path d="%s" fill="%s"%s%s/>' % (d, color or self.solid, o, r)

    def softp(self, d, rule=None):
        return self.solidp(d, self.soft, self.so, rule)

    def highlight(self, d, w=None):
        if self.template:
            return ""
        return self.stroke(d, w or self.sw * 0.6, self.hi)

    def circle(self, cx, cy, r, kind="area", w=None):
        d = circ(cx, cy, r)
        if kind == "area":
            return self.area(d, w)
        if kind == "line":
            return self.stroke(d, w)
        if kind == "soft":
            return self.softp(d)
        return self.solidp(d)


def circ(cx, cy, r):
    return "M%s %sa%s %s 0 1 0 %s 0a%s %s 0 1 0 %s 0z" % (
        fmt(cx - r), fmt(cy), fmt(r), fmt(r), fmt(2 * r), fmt(r), fmt(r), fmt(-2 * r))


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s %sh%sa%s %s 0 0 1 %s %sv%sa%s %s 0 0 1 %s %sh%sa%s %s 0 0 1 %s %sv%sa%s %s 0 0 1 %s %sz"
            % (fmt(x + r), fmt(y), fmt(w - 2 * r), fmt(r), fmt(r), fmt(r), fmt(r), fmt(h - 2 * r),
               fmt(r), fmt(r), fmt(-r), fmt(r), fmt(-(w - 2 * r)), fmt(r), fmt(r), fmt(-r), fmt(-r),
               fmt(-(h - 2 * r)), fmt(r), fmt(r), fmt(r), fmt(-r)))


def star_d(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = ro if i % 2 == 0 else ri
        pts.append("%s %s" % (fmt(cx + r * math.cos(a)), fmt(cy + r * math.sin(a))))
    return "M" + "L".join(pts) + "z"


def poly(points, close=True):
    s = "M" + "L".join("%s %s" % (fmt(x), fmt(y)) for x, y in points)
    return s + ("z" if close else "")


def g(content, tx=0, ty=0, s=1.0, rot=0, flip=False, op=None):
    t = []
    if tx or ty:
        t.append("translate(%s %s)" % (fmt(tx), fmt(ty)))
    if rot:
        t.append("rotate(%s)" % fmt(rot))
    if s != 1.0:
        t.append("scale(%s)" % fmt(s))
    if flip:
        t.append("translate(100 0) scale(-1 1)")
    attrs = ' transform="%s"' % " ".join(t) if t else ""
    if op is not None:
        attrs += ' opacity="%s"' % fmt(op)
    return "<g%s>%s</g>" % (attrs, "".join(content) if isinstance(content, list) else content)


def fit(content, x, y, size):
    """Places a 100-unit motif in the square at (x, y) of the given size."""
    return g(content, x, y, size / 100.0)


# ---------------------------------------------------------------------------
# Motifs: each draws into a 100 x 100 box with a pen.
# ---------------------------------------------------------------------------

def m_crescent(p, solid=True):
    d = "M58 14a36 36 0 1 0 28 58a29 29 0 1 1 -28 -58z"
    return [p.solidp(d) if solid else p.area(d)]


def m_crescent_star(p):
    return m_crescent(p) + [p.solidp(star_d(70, 36, 13, 5.5))]


def m_star(p, filled=True):
    d = star_d(50, 53, 44, 19)
    return [p.solidp(d) if filled else p.area(d)]


def m_mosque(p, detail=True):
    out = [
        p.area("M50 22c-17 9-27 20-27 36h54c0-16-10-27-27-36z"),
        p.area("M23 58h54v30h-54z"),
        p.stroke("M50 22v-9"),
        p.area("M9 88v-46l5-10 5 10v46z"),
        p.area("M81 88v-46l5-10 5 10v46z"),
        p.stroke("M5 88h90"),
    ]
    if detail:
        out.append(p.solidp("M42 88v-14a8 8 0 0 1 16 0v14z", p.accent))
        out.append(p.solidp(circ(50, 11, 3.5), p.accent))
    return out


def m_book(p):
    return [
        p.area("M22 12h52a6 6 0 0 1 6 6v70h-52a8 8 0 0 1 -8 -8v-60a8 8 0 0 1 8 -8z"),
        p.stroke("M20 78a8 8 0 0 1 8 -8h52"),
        p.solidp(rrect(36, 28, 32, 24, 4), p.soft, p.so),
        p.solidp(star_d(52, 40, 8, 3.5, 8, -90), p.hi if not p.template else p.solid,
                 1 if not p.template else 0.9),
    ]


def m_open_book(p):
    return [
        p.area("M50 26c-10-8-24-10-40-8v58c16-2 30 0 40 8z"),
        p.area("M50 26c10-8 24-10 40-8v58c-16-2-30 0-40 8z"),
        p.stroke("M20 34c8 0 15 1 22 4M20 46c8 0 15 1 22 4M20 58c8 0 15 1 22 4", p.sw * 0.6),
        p.stroke("M80 34c-8 0-15 1-22 4M80 46c-8 0-15 1-22 4M80 58c-8 0-15 1-22 4", p.sw * 0.6),
    ]


def m_quran_stand(p):
    return [
        p.area("M50 30c-10-7-22-9-36-7v40c14-2 26 0 36 7z"),
        p.area("M50 30c10-7 22-9 36-7v40c-14-2-26 0-36 7z"),
        p.stroke("M22 88l56-26M78 88l-56-26"),
        p.solidp(star_d(32, 46, 6, 2.6, 8), p.soft, p.so),
        p.solidp(star_d(68, 46, 6, 2.6, 8), p.soft, p.so),
    ]


def m_beads(p, count=11):
    out = [p.stroke("M50 16c-22 0-34 16-34 34s14 34 34 34 34-16 34-34-12-34-34-34", p.sw * 0.5)]
    for i in range(count):
        a = math.radians(-90 + 360.0 * i / (count + 1) + 15)
        x, y = 50 + 34 * math.cos(a), 50 + 34 * math.sin(a)
        out.append(p.circle(x, y, 7.2, "area", p.sw * 0.6))
    out.append(p.solidp("M46 84h8l4 12h-16z"))
    out.append(p.solidp(circ(50, 84, 6)))
    return out


def m_compass(p, angle=35):
    out = [p.circle(50, 50, 40), p.circle(50, 50, 30, "line", p.sw * 0.4)]
    for a in range(0, 360, 90):
        r = math.radians(a)
        out.append(p.stroke("M%s %sL%s %s" % (fmt(50 + 34 * math.cos(r)), fmt(50 + 34 * math.sin(r)),
                                              fmt(50 + 40 * math.cos(r)), fmt(50 + 40 * math.sin(r))),
                            p.sw * 0.7))
    needle = [p.solidp("M50 20l9 30h-18z"), p.solidp("M50 80l9-30h-18z", p.soft, p.so),
              p.solidp(circ(50, 50, 5), p.accent)]
    out.append('<g transform="rotate(%s 50 50)">%s</g>' % (angle, "".join(needle)))
    return out


def m_kaaba(p):
    return [
        p.area("M18 34l32-12 32 12v42l-32 14-32-14z"),
        p.stroke("M18 34l32 12 32-12M50 46v44"),
        p.solidp("M18 44l32 12 32-12v7l-32 12-32-12z", p.soft, p.so),
        p.solidp("M56 66l10-4v16l-10 4z", p.accent),
    ]


def m_hands(p):
    """Two open palms raised in supplication."""
    s = 0.8
    q = scaled(p, s)
    w = min(q.sw, 6.5) * 0.9  # fingers stay apart in the bold style too
    return [g(q.area(PALM, w), -4, 16, s), g(q.area(PALM, w), 24, 16, s, flip=True),
            p.stroke("M36 14a14 14 0 0 1 28 0", p.sw * 0.8), p.solidp(circ(50, 6, 4), p.soft, p.so)]


def m_clock(p, h=10, m=2):
    out = [p.circle(50, 50, 40)]
    for i in range(12):
        a = math.radians(i * 30)
        r1 = 31 if i % 3 else 28
        out.append(p.stroke("M%s %sL%s %s" % (fmt(50 + r1 * math.cos(a)), fmt(50 + r1 * math.sin(a)),
                                              fmt(50 + 34 * math.cos(a)), fmt(50 + 34 * math.sin(a))),
                            p.sw * (0.7 if i % 3 == 0 else 0.4)))
    ah = math.radians(h * 30 - 90 + m * 0.5)
    am = math.radians(m * 6 - 90)
    out.append(p.stroke("M50 50L%s %s" % (fmt(50 + 18 * math.cos(ah)), fmt(50 + 18 * math.sin(ah))), p.sw * 1.1))
    out.append(p.stroke("M50 50L%s %s" % (fmt(50 + 26 * math.cos(am)), fmt(50 + 26 * math.sin(am))), p.sw * 0.8))
    out.append(p.solidp(circ(50, 50, 4.5), p.accent))
    return out


def m_alarm_clock(p):
    return ([p.stroke("M16 24l14-12M84 24l-14-12", p.sw * 1.2), p.stroke("M28 84l-8 9M72 84l8 9")]
            + [g(m_clock(p, 10, 10), 9, 12, 0.82)])


def m_calendar(p, marks=True, moon=False):
    out = [
        p.area(rrect(12, 18, 76, 70, 10)),
        p.solidp("M12 28a10 10 0 0 1 10 -10h56a10 10 0 0 1 10 10v12h-76z", p.solid),
        p.stroke("M32 10v16M68 10v16", p.sw * 1.1),
    ]
    if moon:
        out.append(g(m_crescent_star(p), 30, 44, 0.4))
    elif marks:
        for r in range(3):
            for c in range(4):
                x, y = 24 + c * 15, 50 + r * 12
                if r == 2 and c == 3:
                    continue
                out.append(p.solidp(rrect(x - 4, y - 3.5, 8, 7, 2), p.soft if (r, c) != (1, 2) else p.accent,
                                    p.so if (r, c) != (1, 2) else 1))
    return out


def m_bell(p):
    return [
        p.area("M50 12c-16 0-26 12-26 28v18l-8 14h68l-8-14v-18c0-16-10-28-26-28z"),
        p.solidp("M40 78a10 10 0 0 0 20 0z"),
        p.solidp(circ(50, 10, 5)),
    ]


def m_speaker(p, on=True):
    out = [p.area("M14 38h16l22-18v60l-22-18h-16z")]
    if on:
        out.append(p.stroke("M64 36c6 8 6 20 0 28"))
        out.append(p.stroke("M74 26c12 14 12 34 0 48"))
    else:
        out.append(p.stroke("M64 36l24 28M88 36l-24 28"))
    return out


def m_share(p):
    return [
        p.stroke("M32 50l36-22M32 50l36 22", p.sw * 0.9),
        p.circle(70, 26, 11), p.circle(30, 50, 11), p.circle(70, 74, 11),
    ]


def m_share_box(p):
    return [
        p.stroke("M36 38h-12a6 6 0 0 0 -6 6v38a6 6 0 0 0 6 6h52a6 6 0 0 0 6 -6v-38a6 6 0 0 0 -6 -6h-12"),
        p.stroke("M50 62v-50M36 24l14-14 14 14"),
    ]


def m_copy(p):
    return [p.area(rrect(34, 30, 48, 58, 8)), p.stroke("M66 22v-4a6 6 0 0 0 -6 -6h-36a6 6 0 0 0 -6 6v48a6 6 0 0 0 6 6h4")]


def m_user(p, ring=True):
    out = []
    if ring:
        out.append(p.circle(50, 50, 42))
    out.append(p.solidp(circ(50, 38, 13), p.solid if ring else p.soft, 1 if ring else p.so))
    out.append(p.solidp("M26 78c3-13 12-20 24-20s21 7 24 20c-7 6-15 9-24 9s-17-3-24-9z",
                        p.solid if ring else p.soft, 1 if ring else p.so))
    if not ring:
        out.append(p.stroke(circ(50, 36, 15)))
        out.append(p.stroke("M22 88c2-16 14-25 28-25s26 9 28 25"))
    return out


def m_gear(p):
    tooth = []  # eight teeth, each a trapezoid on the rim
    for k in range(8):
        a0 = math.radians(k * 45)
        for da, r in ((-17, 30), (-10, 41), (10, 41), (17, 30)):
            a = a0 + math.radians(da)
            tooth.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    return [p.area(poly(tooth)), p.circle(50, 50, 12, "line")]


def m_pin(p, dot=True):
    out = [p.area("M50 92c-4-12-30-34-30-54a30 30 0 0 1 60 0c0 20-26 42-30 54z")]
    if dot:
        out.append(p.solidp(circ(50, 38, 11), p.accent))
    return out


def m_arrow(p, direction="right", w=None):
    d = "M14 50h68M56 22l28 28-28 28"
    rot = {"right": 0, "left": 180, "up": -90, "down": 90}[direction]
    return ['<g transform="rotate(%d 50 50)">%s</g>' % (rot, p.stroke(d, w))]


def m_chevron(p, direction="right", w=None):
    d = "M36 14l36 36-36 36"
    rot = {"right": 0, "left": 180, "up": -90, "down": 90}[direction]
    return ['<g transform="rotate(%d 50 50)">%s</g>' % (rot, p.stroke(d, w or p.sw * 1.6))]


def m_check(p, w=None):
    return [p.stroke("M14 52l24 24 48-50", w or p.sw * 1.6)]


def m_cross(p, w=None):
    return [p.stroke("M20 20l60 60M80 20l-60 60", w or p.sw * 1.6)]


def m_plus(p, w=None):
    return [p.stroke("M50 14v72M14 50h72", w or p.sw * 1.6)]


def m_minus(p, w=None):
    return [p.stroke("M14 50h72", w or p.sw * 1.6)]


def m_pencil(p):
    return [
        p.area("M64 12l24 24-50 50-28 4 4-28z"),
        p.stroke("M54 22l24 24"),
        p.solidp("M10 90l3-18 15 15z"),
    ]


def m_trash(p):
    return [
        p.area("M22 28h56l-5 58a6 6 0 0 1 -6 6h-34a6 6 0 0 1 -6 -6z"),
        p.stroke("M14 26h72M38 26v-10h24v10M40 42v36M60 42v36"),
    ]


def m_sun(p, rays=True, r=16):
    out = [p.solidp(circ(50, 50, r), p.solid)]
    if rays:
        for i in range(8):
            a = math.radians(i * 45)
            out.append(p.stroke("M%s %sL%s %s" % (fmt(50 + (r + 9) * math.cos(a)), fmt(50 + (r + 9) * math.sin(a)),
                                                  fmt(50 + (r + 19) * math.cos(a)), fmt(50 + (r + 19) * math.sin(a)))))
    return out


def m_sun_horizon(p, height=0.5, arrow=None):
    """Sun over a horizon; height 0 (on it) to 1 (high)."""
    cy = 66 - height * 38
    out = []
    r = 15
    out.append(p.solidp(circ(50, cy, r)))
    for i in range(-2, 3):
        a = math.radians(-90 + i * 40)
        out.append(p.stroke("M%s %sL%s %s" % (fmt(50 + (r + 7) * math.cos(a)), fmt(cy + (r + 7) * math.sin(a)),
                                              fmt(50 + (r + 15) * math.cos(a)), fmt(cy + (r + 15) * math.sin(a)))))
    if height < 0.3:
        # the horizon hides the lower half
        out = [p.solidp("M%s %sa%s %s 0 0 1 %s 0z" % (fmt(50 - r), fmt(66), fmt(r), fmt(r), fmt(2 * r)))] + out[1:]
    out.append(p.stroke("M8 68h84"))
    out.append(p.stroke("M24 80h52", p.sw * 0.7))
    if arrow == "up":
        out.append(p.stroke("M50 100v-14M43 93l7-7 7 7", p.sw * 0.7))
    elif arrow == "down":
        out.append(p.stroke("M50 86v14M43 93l7 7 7-7", p.sw * 0.7))
    return out


def m_moon_stars(p):
    return [g(m_crescent(p), 6, 14, 0.8),
            p.solidp(star_d(76, 24, 9, 4)), p.solidp(star_d(84, 56, 6, 2.6)), p.solidp(star_d(58, 84, 5, 2.2))]


def m_lock(p):
    return [p.stroke("M30 44v-12a20 20 0 0 1 40 0v12"), p.area(rrect(18, 44, 64, 46, 10)),
            p.solidp(circ(50, 62, 6), p.accent), p.stroke("M50 64v12", p.sw)]


def m_eye(p, open_=True):
    out = [p.area("M6 50c12-20 28-30 44-30s32 10 44 30c-12 20-28 30-44 30s-32-10-44-30z")]
    out.append(p.solidp(circ(50, 50, 13), p.accent))
    if not open_:
        out.append(p.stroke("M16 16l68 68", p.sw * 1.2))
    return out


def m_mail(p):
    return [p.area(rrect(8, 20, 84, 60, 10)), p.stroke("M12 26l38 28 38-28")]


def m_camera(p):
    return [p.area("M20 30h12l6-10h24l6 10h12a8 8 0 0 1 8 8v40a8 8 0 0 1 -8 8h-60a8 8 0 0 1 -8 -8v-40a8 8 0 0 1 8 -8z"),
            p.circle(50, 56, 15), p.solidp(circ(50, 56, 6), p.accent)]


def m_heart(p, filled=True):
    d = "M50 86c-22-16-40-30-40-50 0-12 9-22 21-22 8 0 15 5 19 12 4-7 11-12 19-12 12 0 21 10 21 22 0 20-18 34-40 50z"
    return [p.solidp(d) if filled else p.stroke(d)]


def m_play(p, ring=False):
    out = []
    if ring:
        out.append(p.circle(50, 50, 44, "line"))
    out.append(p.solidp("M38 26c0-4 4-6 7-4l30 24c3 2 3 6 0 8l-30 24c-3 2-7 0-7-4z"))
    return out


def m_search(p):
    """A magnifying glass: the lens and its handle to the lower right."""
    return [p.stroke("M40 14a26 26 0 1 0 0.01 0z", w=p.sw * 1.6),
            p.stroke("M59 59L84 84", w=p.sw * 2.2)]


def m_stop(p, ring=False):
    out = []
    if ring:
        out.append(p.circle(50, 50, 44, "line"))
    out.append(p.solidp(rrect(30, 30, 40, 40, 7)))
    return out


def m_info(p, ring=True):
    out = []
    if ring:
        out.append(p.circle(50, 50, 42))
    out.append(p.solidp(circ(50, 29, 6)))
    out.append(p.stroke("M50 44v30", p.sw * 1.5))
    return out


def m_chat(p):
    return [p.area("M20 16h60a10 10 0 0 1 10 10v38a10 10 0 0 1 -10 10h-34l-20 16v-16h-6a10 10 0 0 1 -10 -10v-38a10 10 0 0 1 10 -10z"),
            p.solidp(circ(34, 45, 5), p.accent), p.solidp(circ(50, 45, 5), p.accent), p.solidp(circ(66, 45, 5), p.accent)]


def m_send(p):
    return [p.area("M10 46l78-34-26 78-14-30z"), p.stroke("M48 60l40-48")]


def m_history(p):
    return [p.stroke("M18 50a32 32 0 1 0 10 -23"), p.stroke("M14 18v14h14"), p.stroke("M50 32v20l14 9")]


def m_reset(p):
    return [p.stroke("M80 50a30 30 0 1 1 -9 -21"), p.stroke("M74 12v18h-18")]


def m_map(p):
    return [p.area("M8 22l26-10 32 10 26-10v66l-26 10-32-10-26 10z"), p.stroke("M34 12v66M66 22v66")]


def m_home(p):
    return [p.area("M12 46l38-32 38 32v40a6 6 0 0 1 -6 6h-64a6 6 0 0 1 -6 -6z"),
            p.solidp("M40 92v-24a10 10 0 0 1 20 0v24z", p.accent)]


def m_globe(p):
    return [p.circle(50, 50, 40), p.stroke("M10 50h80M50 10c-14 12-14 68 0 80M50 10c14 12 14 68 0 80"),
            p.stroke("M16 30h68M16 70h68", p.sw * 0.6)]


def m_coins(p):
    out = []
    for i, y in enumerate((76, 62, 48)):
        out.append(p.area("M20 %sa30 9 0 0 1 60 0v10a30 9 0 0 1 -60 0z" % y))
        out.append(p.stroke("M20 %sa30 9 0 0 0 60 0" % y, p.sw * 0.6))
    out.append(p.solidp(circ(50, 22, 14), p.accent))
    out.append(p.solidp(star_d(50, 22, 7, 3), p.hi if not p.template else p.solid, 1 if not p.template else 0.4))
    return out


def m_giving(p):
    return [
        p.area("M8 70l18-10c6-3 12-3 18 0l14 6c4 2 4 8-1 8h-16M58 74l22-10c5-2 10 4 6 8l-24 16c-6 4-12 4-18 2l-36-8"),
        p.solidp(circ(58, 30, 14), p.accent),
        p.solidp(star_d(58, 30, 6, 2.5), p.hi if not p.template else p.solid, 1 if not p.template else 0.4),
        p.solidp(circ(34, 40, 8), p.soft, p.so),
    ]


def m_plate(p):
    return [
        p.area("M10 62h80a40 18 0 0 1 -80 0z"),
        p.solidp("M30 60c0-8 6-12 10-12s8 4 8 12z", p.accent),
        p.solidp("M52 60c0-7 5-11 9-11s8 4 8 11z", p.accent),
        p.area("M60 14h18l-3 32h-12z", p.sw * 0.7),
        g(m_crescent(p), 8, 8, 0.32),
    ]


def m_drop(p, solid=False):
    d = "M50 10c-12 20-28 38-28 54a28 28 0 0 0 56 0c0-16-16-34-28-54z"
    out = [p.solidp(d) if solid else p.area(d)]
    if not solid:
        out.append(p.highlight("M36 64c0 8 6 14 12 15"))
    return out


def m_mat(p):
    return [
        p.area("M26 8h48v84h-48z"),
        p.stroke("M34 34c0-10 7-16 16-20 9 4 16 10 16 20v50h-32z", p.sw * 0.7),
        p.solidp(star_d(50, 46, 6, 2.5, 8), p.soft, p.so),
        p.stroke("M26 12h-6M26 30h-6M26 48h-6M26 66h-6M26 84h-6M74 12h6M74 30h6M74 48h6M74 66h6M74 84h6", p.sw * 0.5),
    ]


def m_cap(p):
    return [p.area("M50 18l44 18-44 18-44-18z"), p.area("M24 46v20c0 8 12 14 26 14s26-6 26-14v-20l-26 10z"),
            p.stroke("M88 38v28"), p.solidp(circ(88, 70, 4))]


def m_books(p):
    return [p.area(rrect(12, 22, 18, 68, 3)), p.area(rrect(34, 14, 18, 76, 3)),
            p.area("M58 28l16-4 16 62-16 4z"), p.stroke("M12 36h18M34 28h18M12 76h18M34 76h18", p.sw * 0.6)]


def m_scroll(p):
    return [p.area("M24 14h52a8 8 0 0 1 0 16h-4v56h-52a8 8 0 0 1 0 -16h4z"),
            p.stroke("M36 42h28M36 54h28M36 66h18", p.sw * 0.7)]


def m_tap(p):
    return [p.circle(50, 32, 18, "line", p.sw * 0.6), p.circle(50, 32, 8, "soft"),
            p.area("M44 94l-14-22c-3-5 3-9 7-5l7 7v-40c0-6 10-6 10 0v22l18 4c6 1 9 6 8 12l-3 22z")]


def m_counter(p):
    return [p.area("M50 8c22 0 36 16 36 40 0 26-16 44-36 44s-36-18-36-44c0-24 14-40 36-40z"),
            p.solidp(rrect(28, 26, 44, 20, 5), p.soft, p.so),
            p.stroke("M38 36h4M48 36h4M58 36h4", p.sw * 0.7),
            p.circle(50, 68, 11), p.circle(30, 58, 5, "solid"), p.circle(70, 58, 5, "solid")]


def m_dial(p):
    out = [p.circle(50, 50, 44), p.circle(50, 50, 34, "line", p.sw * 0.5)]
    for i in range(33):
        a = math.radians(i * 360 / 33.0)
        out.append(p.solidp(circ(50 + 39 * math.cos(a), 50 + 39 * math.sin(a), 2.2), p.solid))
    out.append(p.solidp(rrect(30, 40, 40, 20, 5), p.soft, p.so))
    return out


def m_display(p):
    return [p.area(rrect(8, 22, 84, 56, 12)), p.solidp(rrect(18, 32, 64, 36, 6), p.soft, p.so),
            p.stroke("M30 42v16M44 42v16M58 42h10v16h-10z", p.sw * 0.8)]


def m_square_pattern(p, motif="star"):
    out = []
    for r in range(3):
        for c in range(3):
            cx, cy = 18 + c * 32, 18 + r * 32
            if motif == "star":
                out.append(p.stroke(star_d(cx, cy, 13, 8, 8), p.sw * 0.45))
            elif motif == "circle":
                out.append(p.stroke(circ(cx, cy, 11), p.sw * 0.45))
                out.append(p.stroke(circ(cx, cy, 5), p.sw * 0.45))
            else:
                out.append(p.stroke(poly([(cx, cy - 13), (cx + 13, cy), (cx, cy + 13), (cx - 13, cy)]), p.sw * 0.45))
    return out


def m_ramadan_lantern(p):
    return [p.stroke("M50 4v8"), p.area("M38 12h24l-4 10h-16z"),
            p.area("M34 22h32l10 26-10 34h-32l-10-34z"),
            p.solidp("M50 36c6 8 8 14 8 20a8 8 0 0 1 -16 0c0-6 2-12 8-20z", GOLD if not p.template else p.solid,
                     1 if not p.template else 0.6),
            p.area("M36 82h28l-4 10h-20z")]


def m_dates(p):
    return [p.area("M30 40c-10 0-16 10-16 22s6 22 16 22 16-10 16-22-6-22-16-22z"),
            p.area("M66 34c-10 0-16 10-16 24s6 24 16 24 16-10 16-24-6-24-16-24z"),
            p.stroke("M30 40c0-10 6-20 18-26M66 34c0-8-6-14-14-20", p.sw * 0.7)]


def m_bubble(p):
    return [p.area(rrect(8, 18, 84, 56, 16)), p.solidp("M24 70v18l18-16z", p.solid)]


def m_question(p):
    return [p.circle(50, 50, 42), p.stroke("M36 38a14 14 0 1 1 20 12c-4 2-6 5-6 9v4", p.sw * 1.2),
            p.solidp(circ(50, 75, 5))]


def m_mail_feedback(p):
    return [p.area("M16 16h68a8 8 0 0 1 8 8v40a8 8 0 0 1 -8 8h-30l-22 18v-18h-16a8 8 0 0 1 -8 -8v-40a8 8 0 0 1 8 -8z"),
            p.solidp(star_d(50, 44, 16, 7), p.accent)]


def m_grid(p):
    out = []
    for r in range(2):
        for c in range(2):
            out.append(p.area(rrect(12 + c * 42, 12 + r * 42, 34, 34, 9)))
    return out


def m_swap(p):
    return [p.stroke("M20 32h60M64 16l16 16-16 16"), p.stroke("M80 68h-60M36 52l-16 16 16 16")]


def m_slide(p):
    return [p.stroke("M16 26h68M16 50h68M16 74h68", p.sw * 1.2)]


def m_language(p):
    return [p.area(rrect(8, 12, 52, 44, 10)), p.stroke("M22 44l12-24 12 24M26 37h16", p.sw * 0.7),
            p.area(rrect(40, 44, 52, 44, 10)), p.stroke("M56 56h20M66 52v4M60 78c8-4 12-12 12-22M60 62c4 8 10 12 16 14", p.sw * 0.7)]


def m_palette(p):
    return [p.area("M50 10c-22 0-40 17-40 38s16 40 38 40c6 0 8-4 6-8-3-6 1-12 8-12h10c10 0 18-8 18-20 0-22-18-38-40-38z"),
            p.solidp(circ(30, 42, 6), p.accent), p.solidp(circ(46, 26, 6), p.soft, p.so),
            p.solidp(circ(66, 30, 6), p.accent), p.solidp(circ(30, 64, 6), p.soft, p.so)]


def m_logout(p):
    return [p.stroke("M44 14h-22a8 8 0 0 0 -8 8v56a8 8 0 0 0 8 8h22"), p.stroke("M40 50h48M72 34l16 16-16 16")]


def m_shield(p):
    return [p.area("M50 8l36 14v26c0 22-16 38-36 46-20-8-36-24-36-46v-26z"), p.stroke("M34 50l12 12 22-24")]


def m_phone_update(p):
    return [p.area(rrect(26, 8, 48, 84, 10)), p.stroke("M50 30v34M38 52l12 12 12-12", p.sw), p.stroke("M44 82h12")]


def m_apps(p):
    out = []
    for r in range(3):
        for c in range(3):
            out.append(p.solidp(rrect(14 + c * 26, 14 + r * 26, 20, 20, 6), p.solid if (r + c) % 2 == 0 else p.soft,
                                1 if (r + c) % 2 == 0 else p.so))
    return out


def m_people(p):
    return [p.solidp(circ(34, 34, 12), p.soft, p.so), p.solidp("M10 82c2-16 12-26 24-26s22 10 24 26z", p.soft, p.so),
            p.solidp(circ(64, 30, 14)), p.solidp("M38 86c2-18 12-28 26-28s24 10 26 28z")]


def m_radio(p, on):
    out = [p.circle(50, 50, 40, "line", p.sw * 1.3)]
    if on:
        out.append(p.solidp(circ(50, 50, 22)))
    return out


def m_box(p, on):
    if not on:
        return [p.stroke(rrect(12, 12, 76, 76, 16), p.sw * 1.3)]
    # a filled box with the check cut out, so it works as a single-colour shape
    return [p.solidp(rrect(12, 12, 76, 76, 16) + "M28 50l4.2-4.2 10.8 10.8 25.8-27.4 4.4 4.2-30.2 32z", rule="evenodd")]


def m_check_circle(p, filled=True):
    if filled:
        return [p.solidp(circ(50, 50, 44) + "M26 50l5-5 13 13 26-27 5 5-31 32z", rule="evenodd")]
    return [p.circle(50, 50, 42, "line", p.sw * 1.2), p.stroke("M30 51l13 13 27-28", p.sw * 1.4)]


def m_ring_progress(p, frac, dot=False):
    if frac <= 0:
        return [p.stroke(circ(50, 50, 38), p.sw * 1.2)]
    out = [p.stroke(circ(50, 50, 38), p.sw * 1.2, op=0.35 if p.template else None,
                    color=None if p.template else PALE)]
    a = math.radians(-90 + 360 * frac)
    large = 1 if frac > 0.5 else 0
    out.append(p.stroke("M50 12A38 38 0 %d 1 %s %s" % (large, fmt(50 + 38 * math.cos(a)), fmt(50 + 38 * math.sin(a))),
                        p.sw * 1.4))
    if dot:
        out.append(p.solidp(circ(50, 50, 12)))
    return out


# --- human figures for the prayer positions (rounded pictograms) ------------

def figure(p, pose):
    w = p.sw * 2.1
    head = {
        "stand": (50, 14), "takbeer": (50, 14), "fold": (50, 14), "qunoot": (50, 14),
        "ruku": (84, 46), "sujood": (76, 82), "sit": (36, 32), "salam": (36, 32),
    }[pose]
    limbs = {
        "stand": "M50 30v32M50 62l-6 32M50 62l6 32M50 34l-12 28M50 34l12 28",
        "takbeer": "M50 30v32M50 62l-6 32M50 62l6 32M50 34l-16 4-2-14M50 34l16 4 2-14",
        "fold": "M50 30v32M50 62l-6 32M50 62l6 32M50 34l-12 12 16 4M50 34l12 10-12 6",
        "qunoot": "M50 30v32M50 62l-6 32M50 62l6 32M50 34l-14 12 0-10M50 34l14 12 0-10",
        "ruku": "M36 94v-42h36M70 52l-26 18",
        "sujood": "M14 90h22M36 90l-6-26M30 64l34 16M62 80l6 10",
        "sit": "M18 90h50M30 82l36 4M30 82l2-34M32 50l26 30",
        "salam": "M18 90h50M30 82l36 4M30 82l2-34M32 50l26 30",
    }[pose]
    out = [p.stroke(limbs, w), p.solidp(circ(head[0], head[1], 10))]
    if pose == "salam":
        out.append(p.stroke("M50 14c8 2 12 8 12 16M57 28l5 4 4-5", p.sw * 0.8))
    return out


def m_figure(pose):
    return lambda p: [p.solidp(rrect(4, 90, 92, 8, 4), p.soft, p.so)] + figure(p, pose)


# --- wudu steps -------------------------------------------------------------

def face(p, part=None):
    """A face seen from the front in a 100-unit box; part highlights one area."""
    out = []
    hl = {"mouth": (50, 72, 13), "nose": (50, 56, 11), "face": (50, 54, 30), "head": (50, 20, 22),
          "ear": (14, 52, 12)}.get(part)
    out.append(p.area("M10 52c-6 0-8 6-6 10s6 6 8 4zM90 52c6 0 8 6 6 10s-6 6-8 4z", p.sw * 0.8))
    out.append(p.area("M50 8c-24 0-38 18-38 42 0 26 16 44 38 44s38-18 38-44c0-24-14-42-38-42z"))
    mark = p.solidp(circ(*hl), p.soft, 0.45 if not p.template else 0.35) if hl else ""
    if part != "head":
        out.append(mark)
    out.append(p.solidp("M14 40c0-20 16-32 36-32s36 12 36 32c-8-10-20-16-36-16s-28 6-36 16z", p.solid))
    if part == "head":
        out.append(mark)
    out.append(p.solidp(circ(36, 50, 4), p.accent))
    out.append(p.solidp(circ(64, 50, 4), p.accent))
    out.append(p.stroke("M50 52l-4 12h7", p.sw * 0.6))
    out.append(p.stroke("M40 76q10 7 20 0", p.sw * 0.7))
    return out


def drops(p, pts, s=1.0):
    return [p.solidp("M%s %sc-%s %s-%s %s-%s %sa%s %s 0 0 0 %s 0c0-%s-%s-%s-%s-%sz" % (
        fmt(x), fmt(y), fmt(3 * s), fmt(5 * s), fmt(6 * s), fmt(9 * s), fmt(6 * s), fmt(13 * s),
        fmt(6 * s), fmt(6 * s), fmt(12 * s), fmt(4 * s), fmt(3 * s), fmt(8 * s), fmt(6 * s), fmt(13 * s)), MID if not p.template else p.solid)
        for x, y in pts]


def palm(p, x, y, s=1.0, flip=False):
    q = scaled(p, s)
    return [g(q.area(PALM, q.sw * 0.8), x, y, s, flip=flip)]


PALM = ("M30 96v-30l-12-22c-2-5 4-8 7-4l9 12v-38c0-5 7-5 7 0v28-34c0-5 7-5 7 0v34-30c0-5 7-5 7 0v30-24"
        "c0-5 7-5 7 0v44c0 10-4 16-8 22v12z")


def scaled(p, s):
    """The same pen for drawing inside a group scaled by s: strokes keep their width."""
    q = Pen(p.template, p.bold)
    q.__dict__.update(p.__dict__)
    q.sw = p.sw / s
    return q


def wudu_scene(step):
    def draw(p):
        out = [p.solidp(rrect(0, 0, 400, 300, 30), MIST if not p.template else p.solid, 1 if not p.template else 0.1)]
        out.append(p.solidp("M0 250h400v20a30 30 0 0 1 -30 30h-340a30 30 0 0 1 -30 -30z", PALE))
        # tap and basin on the right
        out.append(p.area("M372 62h-62a20 20 0 0 0 -20 20v18h20v-14a4 4 0 0 1 4 -4h58z"))  # tap
        out.append(p.stroke("M330 62v-14M316 44h28"))
        out.append(p.area("M270 200h100l-10 40h-80z"))
        if step == 1:
            out += palm(p, 90, 90, 1.4) + palm(p, 170, 90, 1.4, flip=True)
            out += drops(p, [(200, 70), (150, 60), (250, 100), (120, 70)], 1.2)
        elif step in (2, 3, 4, 6, 7):
            part = {2: "mouth", 3: "nose", 4: "face", 6: "head", 7: "ear"}[step]
            out.append(g(face(scaled(p, 2.0), part), 50, 50, 2.0))
            if step == 2:
                out += palm(p, 170, 170, 0.9, flip=True)
            if step == 3:
                out += drops(p, [(150, 170), (132, 180)], 1.0)
            if step == 4:
                out += palm(p, 20, 100, 1.1) + palm(p, 170, 100, 1.1, flip=True)
            if step == 6:
                # a hand passing over the head, front to back
                q = scaled(p, 0.9)
                out.append(g(q.area(PALM, q.sw * 0.8), 100, 128, 0.9, rot=-90))
                out.append(p.stroke("M112 40q40-22 80 0M182 28l10 12-14 4", p.sw * 1.2))
            if step == 7:
                out += drops(p, [(58, 112), (44, 130)], 1.0)
            out += drops(p, [(250, 110), (262, 140)], 1.0)
        elif step == 5:
            out.append(p.area("M20 160h170l40-20c14-6 26 4 18 16l-44 34h-184z", p.sw * 1.5))
            out += palm(p, 190, 70, 1.0, flip=True)
            out += drops(p, [(110, 120), (140, 110), (170, 126), (80, 130)], 1.2)
        elif step == 8:
            foot = "M40 220c0-40 10-90 30-110h40c-6 40-4 70 10 90 30 12 70 16 70 34 0 10-10 14-24 14h-110c-10 0-16-10-16-28z"
            out.append(p.area(foot, p.sw * 1.4))
            out.append(p.stroke("M180 228c8 0 14-4 14-10", p.sw))
            out += drops(p, [(120, 60), (150, 90), (90, 40), (200, 150)], 1.3)
        out.append(p.solidp(circ(40, 40, 24), p.solid))
        out.append(digit(str(step + 1), 40, 40, 26))
        return out
    return draw


# --- digits and letters as strokes (no fonts needed) ----------------------
GLYPHS = {
    "0": "M0 -10a6 10 0 1 0 0.01 0z", "1": "M-3 -7l4 -3v20", "2": "M-5 -6a5 5 0 1 1 9 3l-9 13h10",
    "3": "M-5 -8h10l-6 7a5.5 5.5 0 1 1 -4 9", "4": "M3 10v-20l-9 14h12", "5": "M5 -10h-9l-1 8a6 6 0 1 1 -1 11",
    "6": "M4 -10c-6 3-9 8-9 13a5 6 0 1 0 10 0a5 5 0 0 0 -10 0", "7": "M-5 -10h10l-7 20",
    "8": "M0 0a4.5 5 0 1 1 0.01 0a5.5 5 0 1 0 0.01 0", "9": "M-4 10c6-3 9-8 9-13a5 6 0 1 0 -10 0a5 5 0 0 0 10 0",
}


def digit(text, cx, cy, size, color=WHITE):
    """Digits drawn as strokes (no font needed), centred on (cx, cy)."""
    s = size / 22.0
    out = []
    n = len(text)
    for i, ch in enumerate(text):
        x = cx + (i - (n - 1) / 2.0) * 14 * s
        out.append('<path transform="translate(%s %s) scale(%s)" d="%s" fill="none" stroke="%s" stroke-width="3" '
                   'stroke-linecap="round" stroke-linejoin="round"/>'
                   % (fmt(x), fmt(cy), fmt(s), GLYPHS[ch], color))
    return "".join(out)


def text(content, x, y, size, color, weight="bold", family="DejaVu Sans", anchor="middle", op=None):
    o = "" if op is None else ' fill-opacity="%s"' % fmt(op)
    return ('<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" text-anchor="%s" fill="%s"%s>%s</text>'
            % (fmt(x), fmt(y), family, fmt(size), weight, anchor, color, o, content))


# ---------------------------------------------------------------------------
# Scenes: skies, banners and backgrounds (coloured, any aspect).
# ---------------------------------------------------------------------------

SKIES = {
    "fajr": ("#1B2B6B", "#4F6FD0", "#F5B48A"),
    "sunrise": ("#2E6FD8", "#7FB6F5", "#FFD27A"),
    "dhuhr": ("#0A6FE0", "#4DA6FF", "#BFE0FF"),
    "asr": ("#2F7FE0", "#8CC2F5", "#FFE2A8"),
    "maghrib": ("#243C8F", "#C0679A", "#FF9F5A"),
    "isha": ("#050F2E", "#0E2460", "#1F3F8F"),
    "day": ("#1E88FF", "#66B2FF", "#DDEEFF"),
    "night": ("#03102E", "#0A2458", "#183C80"),
    "default": ("#005FCC", "#007FFF", "#66B2FF"),
}


def sky_defs(key, gid):
    a, b, c = SKIES[key]
    return ('<defs><linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="0.55" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (gid, a, b, c))


def skyline(w, h, base, color, op=1.0, scale=1.0):
    """A row of domes and minarets along the bottom edge, in one colour."""
    s = scale
    parts = []
    x = -10 * s
    i = 0
    while x < w + 20:
        kind = i % 4
        if kind == 0:  # minaret
            parts.append("M%s %sv-%sl%s -%s %s %sv%sz" % (fmt(x), fmt(base), fmt(60 * s), fmt(5 * s), fmt(14 * s),
                                                       fmt(5 * s), fmt(14 * s), fmt(60 * s)))
            x += 16 * s
        elif kind == 1:  # big dome
            parts.append("M%s %sv-%sc0-%s %s-%s %s-%s %s %s %s %s %s %sv%sz" % (
                fmt(x), fmt(base), fmt(30 * s), fmt(20 * s), fmt(18 * s), fmt(30 * s), fmt(34 * s), fmt(42 * s),
                fmt(16 * s), fmt(12 * s), fmt(34 * s), fmt(22 * s), fmt(34 * s), fmt(42 * s), fmt(30 * s)))
            parts.append("M%s %sh%sv-%sh-%sz" % (fmt(x + 33 * s), fmt(base - 70 * s), fmt(2 * s), fmt(12 * s), fmt(2 * s)))
            parts.append(circ(x + 34 * s, base - 84 * s, 3 * s))
            x += 78 * s
        elif kind == 2:  # small domes
            parts.append("M%s %sv-%sa%s %s 0 0 1 %s 0v%sz" % (fmt(x), fmt(base), fmt(18 * s), fmt(14 * s), fmt(14 * s),
                                                            fmt(28 * s), fmt(18 * s)))
            x += 34 * s
        else:
            parts.append("M%s %sh%sv-%sh-%sz" % (fmt(x), fmt(base), fmt(40 * s), fmt(22 * s), fmt(40 * s)))
            x += 46 * s
        i += 1
    # One group opacity over opaque shapes, so that overlaps do not show.
    return ('<g opacity="%s"><path d="%s" fill="%s"/><rect x="0" y="%s" width="%s" height="%s" fill="%s"/></g>'
            % (fmt(op), "".join(parts), color, fmt(base - 0.5), fmt(w), fmt(h - base + 1), color))


def scene(key, w, h, body=None, stars=None, sun=None, moon=None, clouds=False, city=True):
    gid = "sky_" + key
    out = [sky_defs(key, gid), '<rect width="%s" height="%s" fill="url(#%s)"/>' % (fmt(w), fmt(h), gid)]
    if stars:
        rnd = random.Random(sum(map(ord, key)) * 7919 + int(w))  # same stars on every run
        for _ in range(stars):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.55)
            r = rnd.uniform(0.6, 1.8) * min(w, h) / 300.0
            out.append('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" fill-opacity="%s"/>' % (fmt(x), fmt(y), fmt(r), fmt(rnd.uniform(0.4, 1))))
    if sun:
        sx, sy, sr, col = sun
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" fill-opacity="0.25"/>' % (fmt(sx), fmt(sy), fmt(sr * 1.8), col))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(sx), fmt(sy), fmt(sr), col))
    if moon:
        mx, my, mr = moon
        out.append('<path d="M%s %sa%s %s 0 1 0 %s %sa%s %s 0 1 1 %s %sz" fill="#FFF4D6"/>' % (
            fmt(mx), fmt(my - mr), fmt(mr), fmt(mr), fmt(mr * 0.85), fmt(mr * 1.5), fmt(mr * 0.8), fmt(mr * 0.8),
            fmt(-mr * 0.85), fmt(-mr * 1.5)))
    if clouds:
        for cx, cy, cs in ((w * 0.2, h * 0.22, 1.0), (w * 0.7, h * 0.32, 0.8)):
            k = min(w, h) / 200.0 * cs
            out.append('<path d="M%s %sh%sa%s %s 0 0 0 -%s -%sa%s %s 0 0 0 -%s -%sa%s %s 0 0 0 -%s %sz" fill="#FFFFFF" fill-opacity="0.8"/>' % (
                fmt(cx), fmt(cy), fmt(60 * k), fmt(12 * k), fmt(12 * k), fmt(10 * k), fmt(16 * k), fmt(18 * k), fmt(18 * k),
                fmt(30 * k), fmt(8 * k), fmt(12 * k), fmt(12 * k), fmt(20 * k), fmt(24 * k)))
    if city:
        sc = min(w, h) / 220.0
        out.append(skyline(w, h, h * 0.86, "#FFFFFF", 0.18, sc * 1.25))
        out.append(skyline(w, h, h * 0.92, DEEP if key not in ("isha", "night") else "#020818", 1.0, sc))
    if body:
        out.extend(body)
    return out


# ---------------------------------------------------------------------------
# Picture table
# ---------------------------------------------------------------------------

class Item:
    def __init__(self, name, draw, w, h, vb=None, bold=False, scale=3):
        self.name, self.draw, self.w, self.h = name, draw, w, h
        self.mono = False  # drawn as a black shape although not in the template set
        self.vb = vb or (100, 100)
        self.bold = bold
        self.scale = scale


ITEMS = {}


def icon(name, draw, pt=30, bold=False, scale=3, pad=0):
    """A square motif drawn in a 100-unit box, optionally padded."""
    if pad:
        inner = draw
        draw = lambda p, inner=inner, pad=pad: [fit(inner(p), pad, pad, 100 - 2 * pad)]
    ITEMS[name] = Item(name, draw, pt, pt, bold=bold, scale=scale)


def wide(name, draw, w, h, vb=None, scale=3):
    ITEMS[name] = Item(name, draw, w, h, vb=vb or (w, h), scale=scale)


def on_tile(draw, shape="circle"):
    """A coloured motif on a light tile (the coloured feature icons)."""
    def d(p):
        if p.template:
            return [fit(draw(p), 8, 8, 84)]
        if shape == "circle":
            back = p.solidp(circ(50, 50, 48), MIST)
        else:
            back = p.solidp(rrect(2, 2, 96, 96, 24), MIST)
        return [back, fit(draw(p), 16, 16, 68)]
    return d


def on_card(draw):
    """A motif for a theme-coloured card beside white text: white lines and a
    gold sun, bold enough to read at text size, with no tile behind it."""
    def d(p):
        q = Pen(bold=True)
        q.line, q.solid, q.accent = WHITE, GOLD, WHITE
        q.sw = 9.0
        # the motif sits low in its box: lift it so the arrow is not cut
        return [fit(draw(q), 5, -6, 90)]
    return d


def define():
    # --- features of the grid: coloured (svg/png) and bold templates ------
    features = {
        "99names_allah": lambda p: [p.area(star_d(50, 50, 44, 36, 8, -67.5)),
                                    text("99", 50, 61, 30, p.accent if not p.template else "#000000")],
        "alarm": m_alarm_clock,
        "book_library": m_books,
        "dua": m_hands,
        "info_dark": m_info,
        "islamic_calendar": lambda p: m_calendar(p, moon=True),
        "islamic_education": m_cap,
        "kalimas": m_scroll,
        "monthly_prayer": m_calendar,
        "mosques_finder": lambda p: m_pin(p, False) + [fit(m_mosque(p, False), 34, 18, 32)],
        "prayer_timings": lambda p: [fit(m_mosque(p), 0, 8, 74), fit(m_clock(p, 4, 0), 52, 52, 46)],
        "profile": m_user,
        "qibla_compass": m_compass,
        "quran": m_book,
        "quran_ai": lambda p: [fit(m_book(p), 0, 10, 76), fit(m_chat(p), 48, 0, 52)],
        "ramadan_timings": lambda p: [fit(m_crescent_star(p), 0, 0, 60), fit(m_clock(p, 7, 30), 42, 42, 58)],
        "ramadan_wishes": lambda p: [fit(m_ramadan_lantern(p), 0, 0, 70), fit(m_heart(p), 56, 56, 40)],
        "ramdan_countdown": lambda p: [p.area("M26 8h48M26 92h48M30 8c0 24 40 28 40 42s-40 18-40 42M70 8c0 24-40 28-40 42s40 18 40 42"),
                                       p.solidp("M36 84c4-10 24-10 28 0z M40 26h20c-2 6-6 10-10 12-4-2-8-6-10-12z", p.soft, p.so)],
        "tasbih": m_beads,
        "zakat": m_coins,
    }
    for n, d in features.items():
        icon(n, on_tile(d), 50)
        if n != "quran_ai":  # the grid shows this one's plain picture in both styles
            icon("bold_" + n, d, 50, bold=True, pad=4)
    icon("bold_ramadan_timings3x", features["ramadan_timings"], 50, bold=True, pad=4)

    # --- dashboard and pillars pictures ------------------------------------
    pillars = {
        "faith": lambda p: [fit(m_crescent_star(p), 8, 4, 84), p.stroke("M20 92h60", p.sw)],
        "salah": m_mat,
        "fasting": m_plate,
        "charity": m_giving,
        "hajj": m_kaaba,
        "wudu": lambda p: [fit(m_drop(p), 0, 4, 92), fit(m_drop(p, True), 70, 8, 28), fit(m_drop(p, True), 76, 44, 20)],
    }
    for n, d in pillars.items():
        icon(n, on_tile(d, "square"), 60)
        icon("Bold" + n, d, 60, bold=True, pad=4)
        if n != "wudu":
            wide(n.capitalize() + "Piller" if n != "hajj" else "Hajj (Pilgrim)Piller", pillar_card(d), 200, 240)
    wide("SalahPiller", pillar_card(pillars["salah"]), 200, 240)

    icon("Boldicon_tap-tasbih", m_tap, 40, bold=True)
    icon("icon_tap-tasbih", on_tile(m_tap), 40)
    icon("Boldreset_tasbih", m_reset, 40, bold=True)
    icon("reset_tasbih", on_tile(m_reset), 40)
    icon("BoldtasbihDial", m_dial, 250, bold=True)
    icon("tasbihDial", coloured_dial, 250)
    icon("Boldtasbih_display", m_display, 120, bold=True)
    icon("tasbih_display", on_tile(m_display, "square"), 120)

    # dashboard cards and their tablet variants
    card_pics = {
        "icon_dua": m_hands, "icon_quran": m_book, "icon_tasbih": m_beads,
        "icon_qibla": lambda p: m_arrow(p, "up", p.sw * 1.6) + [p.circle(50, 50, 44, "line", p.sw * 0.6)],
    }
    for n, d in card_pics.items():
        icon(n, on_tile(d), 60)
        icon(n + "Ipad", on_tile(d), 90)
    icon("icon_duaBold", m_hands, 60, bold=True)
    icon("icon_duaBoldIpad", m_hands, 90, bold=True)
    icon("icon_quranBold", m_book, 60, bold=True)
    icon("icon_quranBoldIpad", m_book, 90, bold=True)
    icon("icon_tasbihBold", m_beads, 60, bold=True)
    icon("icon_tasbihBoldIpad", m_beads, 90, bold=True)
    mirrored = lambda d: (lambda p: [g(d(p), flip=True)])
    icon("icon_tasbihRight", on_tile(mirrored(m_beads)), 60)
    icon("icon_tasbihRightIpad", on_tile(mirrored(m_beads)), 90)
    icon("icon_tasbihBoldRight", mirrored(m_beads), 60, bold=True)
    icon("icon_tasbihBoldRightIpad", mirrored(m_beads), 90, bold=True)

    # patterns behind the cards (templates)
    for n, motif in (("iconGrediantSquare", "star"), ("iconGrediantCalander", "circle"), ("iconGrediantQibla", "diamond"),
                     ("iconBgTasbih", "circle"), ("iconBgWudu", "diamond"), ("icon_bg_square", "star")):
        ITEMS[n] = Item(n, pattern_tile(motif), 160, 160)
        ITEMS[n + "Ipad"] = Item(n + "Ipad", pattern_tile(motif), 240, 240)
    wide("RectangleIcon", pattern_band("star"), 160, 80)
    wide("rounded-rectangle", rounded_rectangle, 160, 80)
    wide("dashboard_prayer", ramadan_lattice, 390, 200, scale=2)

    # prayer-time art
    arts = {
        "Fajr": dict(key="fajr", stars=30, moon=(0.8, 0.2, 0.05)),
        "Dhuhr": dict(key="dhuhr", sun=(0.5, 0.2, 0.09, "#FFE38A"), clouds=True),
        "Asr": dict(key="asr", sun=(0.75, 0.35, 0.08, "#FFD36B"), clouds=True),
        "Maghrib": dict(key="maghrib", sun=(0.3, 0.72, 0.1, "#FFB066")),
        "Isha": dict(key="isha", stars=60, moon=(0.22, 0.18, 0.06)),
    }
    for n, a in arts.items():
        wide(n, sky(**a), 390, 200, scale=3)
        wide(n + "Ipad", sky(**a), 768, 400, scale=2)
    banners = dict(arts)
    banners["Sunrise"] = dict(key="sunrise", sun=(0.6, 0.7, 0.09, "#FFD27A"))
    banners["Prayer_default"] = dict(key="default", sun=None, stars=12, moon=(0.8, 0.2, 0.05))
    for n, a in banners.items():
        wide("banner_" + n.lower(), sky(**a), 360, 220, scale=3)
    wide("bg_img_Day", sky(key="day", sun=(0.75, 0.12, 0.07, "#FFE38A"), clouds=True), 390, 844, scale=2)
    wide("bg_img_Night", sky(key="night", stars=120, moon=(0.25, 0.1, 0.05)), 390, 844, scale=2)
    wide("bg", sky(key="default", stars=40), 390, 844, scale=2)
    wide("SplashBG", splash_bg, 390, 844, scale=2)
    wide("bg_Ramadan_Countdown", sky(key="isha", stars=80, moon=(0.75, 0.14, 0.07), lanterns=True), 390, 844, scale=2)
    wide("Qibla_Themes", qibla_themes, 390, 390, scale=3)
    wide("gradiant_rectangle", gradient_rect, 390, 120)
    wide("pillerBackgroundIPad", pillar_background(False), 768, 1024, scale=2)
    wide("pillerBackground", pillar_background(True), 390, 844)
    wide("Count_bg", pattern_band("star", 6, fade=True), 390, 600, scale=2)
    wide("Count_bg_ipad", pattern_band("star", 9, fade=True, colour=True), 768, 1024, scale=2)

    # prayer list row pictures
    for n, h, arrow in (("imgFajr", 0.05, "up"), ("imgSunrise", 0.2, "up"), ("imgDhuhr", 1.0, None), ("imgAsr", 0.6, None),
                        ("imgMaghrib", 0.05, "down")):
        icon(n, on_tile(lambda p, h=h, a=arrow: m_sun_horizon(p, h, a)), 40)
    icon("imgIsha", on_tile(m_moon_stars), 40)
    icon("icon_sunrise", on_card(lambda p: m_sun_horizon(p, 0.1, "up")), 40)
    icon("icon_sunriseIpad", on_card(lambda p: m_sun_horizon(p, 0.1, "up")), 60)
    icon("icon_sunset", on_card(lambda p: m_sun_horizon(p, 0.1, "down")), 40)
    icon("icon_sunsetIpad", on_card(lambda p: m_sun_horizon(p, 0.1, "down")), 60)
    icon("img_SuhoorTime", on_tile(lambda p: m_moon_stars(p)), 60)
    icon("img_IftarTime", on_tile(m_dates), 60)
    icon("icon_shuhar", white_line(m_moon_stars), 26)
    icon("icon_iftar", white_line(m_dates), 26)
    icon("img_Plus", on_tile(m_plus), 42)

    # row-state pictures (templates)
    icon("icon_next_pray", lambda p: m_ring_progress(p, 0.7, True), 24)
    icon("icon_next_prayIpad", lambda p: m_ring_progress(p, 0.7, True), 34)
    icon("icon_remain_pray", lambda p: m_ring_progress(p, 0.0), 24)
    icon("icon_remain_prayIpad", lambda p: m_ring_progress(p, 0.0), 34)
    icon("icon_complete_pray", lambda p: m_check_circle(p, True), 24)
    icon("icon_complete_prayIpad", lambda p: m_check_circle(p, True), 34)
    icon("icon_pray_completed", lambda p: m_check_circle(p, True), 22)
    icon("icon_pray_next", lambda p: m_ring_progress(p, 0.7, True), 22)
    icon("icon_pray_remain", lambda p: m_ring_progress(p, 0.0), 22)
    icon("icon_pray_location", white_line(m_pin), 16)

    # salah positions
    for n, pose in (("icon_stand_man", "stand"), ("icon_stand_hand", "takbeer"), ("icon_stand_close_hand", "fold"),
                    ("icon_stand_close_open_hand", "qunoot"), ("icon_half_stand", "ruku"),
                    ("icon_single_head_down", "sujood"), ("icon_seat", "sit"), ("icon_seat_front", "salam")):
        icon(n, on_tile(m_figure(pose), "square"), 120)

    # wudu steps
    for i in range(1, 9):
        ITEMS["%dwudu" % i] = Item("%dwudu" % i, wudu_scene(i), 240, 180, vb=(400, 300))

    # tasbih types
    icon("Allah’s Name", on_tile(lambda p: [p.area(star_d(50, 50, 44, 36, 8, -67.5)),
                                            text("الله", 50, 60, 30, p.accent, "bold", "Noto Naskh Arabic")]), 60)
    icon("kalimas", on_tile(m_scroll), 60)
    icon("Durood", on_tile(lambda p: [p.area(rrect(14, 14, 72, 72, 36)), p.solidp(star_d(50, 50, 22, 9, 8), p.accent)]), 60)
    icon("General", on_tile(m_beads), 60)
    icon("All_Greetings", on_tile(lambda p: [fit(m_heart(p), 10, 30, 60), fit(m_crescent_star(p), 48, 4, 48)]), 60)

    # compass parts
    icon("compassBg", compass_dial, 300)
    icon("compassRing", compass_ring, 260)
    wide("neddle", needle, 240, 150)

    # tab bar
    icon("tab_today", lambda p: m_sun_horizon(p, 0.6), 30)
    icon("tab_quran", lambda p: m_book(Pen(True)), 30)
    icon("icon_AppWhite", lambda p: m_grid(Pen(True)), 32)
    icon("settings", m_gear, 25)
    icon("home", lambda p: m_home(Pen(True)), 30)

    # arrows and controls
    icon("icon_GoBack", lambda p: m_chevron(p, "left"), 24)
    icon("icon_GoRe", lambda p: m_chevron(p, "right"), 25)
    wide("icon_GoRight", lambda p: [g(m_chevron(p, "right", 16), -21.5, 0, 1.0)], 8, 14, vb=(57, 100))
    icon("icon_right", lambda p: m_chevron(p, "right"), 20)
    icon("icon_rightIpad", lambda p: m_chevron(p, "right"), 30)
    icon("arrow_right", lambda p: m_chevron(Pen(), "right"), 20)
    icon("icon_arrow", lambda p: m_chevron(Pen(), "right"), 20)
    icon("icon_arrow_setting", lambda p: m_chevron(Pen(), "right"), 20)
    wide("iconBookArrow", lambda p: [g(m_chevron(p, "right", 18), -25, 0)], 5, 10, vb=(50, 100))
    icon("btnLeftArrow", lambda p: [p.circle(50, 50, 44, "line", p.sw * 0.8)] + [fit(m_arrow(p, "left", p.sw * 2), 22, 22, 56)], 54)
    icon("btnRightArrow", lambda p: [p.circle(50, 50, 44, "line", p.sw * 0.8)] + [fit(m_arrow(p, "right", p.sw * 2), 22, 22, 56)], 54)
    icon("icon_btnStart", lambda p: m_arrow(Pen(True), "right", 10), 20)
    icon("IntroStart", intro_start, 70)
    icon("icon_True", lambda p: m_check(p), 26)
    icon("doneSound", lambda p: m_check(p), 20)
    icon("cross", lambda p: m_cross(p), 20)
    icon("close-round", lambda p: [p.solidp(circ(50, 50, 46) + "M34 30l16 16 16-16 4 4-16 16 16 16-4 4-16-16-16 16-4-4 16-16-16-16z",
                                            rule="evenodd")], 18)
    icon("icon_Add", lambda p: m_plus(white_pen(), 9), 20)
    icon("icon_Add_round", lambda p: [p.circle(50, 50, 42, "line", p.sw * 1.1)] + [fit(m_plus(p, 10), 25, 25, 50)], 45)
    icon("icon_Minus", lambda p: [p.circle(50, 50, 42, "line", p.sw * 1.1)] + [fit(m_minus(p, 10), 25, 25, 50)], 45)
    icon("icon_Edit", lambda p: m_pencil(p), 24)
    icon("edit_icon", lambda p: m_pencil(p), 24)
    icon("icon_edit 1", lambda p: m_pencil(p), 30)
    icon("icon_edit_ipad", lambda p: m_pencil(Pen(True)), 40)
    icon("editSetting", lambda p: m_pencil(p), 18)
    icon("icon_Reset", lambda p: m_reset(p), 24)
    icon("icon_reset 1", lambda p: m_reset(p), 30)
    icon("icon_reset_ipad", lambda p: m_reset(Pen(True)), 40)
    icon("delete_icon", lambda p: m_trash(red_pen()), 24)
    icon("icon_Slide", lambda p: m_slide(Pen(True)), 30)
    icon("icon_Map", lambda p: m_map(Pen(True)), 33)
    icon("icon_Mosque", lambda p: m_mosque(p), 50)
    icon("icon_Compass", lambda p: m_compass(p, 0), 34)
    icon("icon_Ramadan", lambda p: m_crescent_star(p), 23)
    icon("Icon_Date", lambda p: m_calendar(p), 23)
    icon("icon_Sound_On", lambda p: m_speaker(p, True), 30)
    icon("icon_Sound_Off", lambda p: m_speaker(p, False), 30)
    icon("icon_monthly_prayer", lambda p: m_calendar(Pen(True)), 25)
    icon("sharePDF", lambda p: m_share_box(Pen(True)), 20)
    icon("icon_share", lambda p: m_share_box(p), 20)
    icon("Icon-share", lambda p: m_share_box(p), 20)
    icon("iconShareBook", lambda p: m_share_box(p), 20)
    icon("Icon-copy", lambda p: m_copy(p), 20)
    icon("iconBook", lambda p: m_book(p), 24)
    icon("icon_fav", lambda p: m_heart(p, True), 22)
    icon("icon_unfav", lambda p: m_heart(p, False), 22)
    icon("fav_quran_icon", lambda p: [fit(m_book(p), 0, 0, 84), fit(m_heart(p), 52, 52, 46)], 24)
    icon("play", lambda p: m_play(p, True), 28)
    icon("stop", lambda p: m_stop(p, True), 28)
    icon("icon_search", lambda p: m_search(p), 24)
    icon("play_small", lambda p: m_play(p, False), 16)
    icon("info", lambda p: m_info(p, True), 22)
    icon("icon_history", lambda p: m_history(Pen(True)), 25)
    icon("icon-send", m_send, 40)
    icon("icon-chat-white", lambda p: m_chat(p), 40)
    icon("icon_rate", lambda p: m_arrow(white_pen(), "right", 9), 20)
    icon("select_box", lambda p: m_box(p, True), 20)
    icon("unselect_box", lambda p: m_box(p, False), 20)
    icon("selected_icon", lambda p: m_radio(p, True), 20)
    icon("unselected_icon", lambda p: m_radio(p, False), 20)
    icon("radio_selected", lambda p: m_radio(p, True), 20)
    icon("radio", lambda p: m_radio(Pen(), False), 20)
    icon("Icon feather-check-circle", lambda p: m_check_circle(white_pen(), False), 25)
    icon("icon_black_ball", black_ball, 40)
    icon("star_empty", lambda p: [p.stroke(star_d(50, 53, 44, 19), 5, "#B8C4D0")], 37)
    icon("start_filll", lambda p: [p.solidp(star_d(50, 53, 44, 19), GOLD), p.stroke(star_d(50, 53, 44, 19), 3, "#F0A020")], 37)
    icon("new_icon", new_badge("NEW"), 30)
    icon("new_icon2", new_badge("NEW", True), 30)

    # account
    icon("Icon-user", lambda p: m_user(Pen()), 45)
    icon("Icon-userIpad", lambda p: m_user(Pen()), 65)
    icon("BoldIcon-user", lambda p: m_user(p), 45, bold=True)
    icon("BoldIcon-userIpad", lambda p: m_user(p), 65, bold=True)
    icon("fullname_icon", lambda p: m_user(p, False), 22)
    icon("email_icon", lambda p: m_mail(p), 22)
    icon("password_icon", lambda p: m_lock(p), 22)
    icon("lock", lambda p: m_lock(p), 22)
    icon("password_show", lambda p: m_eye(p, True), 24)
    icon("password_hide", lambda p: m_eye(p, False), 24)
    icon("camera_icon", lambda p: m_camera(p), 32)
    icon("logout_icon", lambda p: m_logout(Pen()), 22)
    icon("friend", lambda p: m_people(Pen()), 30)
    icon("google_icon", google_like, 53)
    icon("apple_icon", apple_like, 53)

    # settings and info rows
    icon("setting_themecolor", on_tile(m_palette), 30)
    icon("setting_language", on_tile(m_language), 30)
    icon("setting_calendar", on_tile(lambda p: m_calendar(p, moon=True)), 30)
    icon("setting_prayer", on_tile(lambda p: m_mosque(p)), 30)
    icon("notification_bell", on_tile(m_bell), 30)
    icon("mosques_finder_setting", on_tile(lambda p: m_pin(p, False) + [fit(m_mosque(p, False), 34, 18, 32)]), 30)
    icon("mosques_finder 1", on_tile(lambda p: [fit(m_mosque(p), 0, 0, 100)]), 30)
    icon("prayer timings", on_tile(lambda p: [fit(m_clock(p, 5, 0), 0, 0, 100)]), 30)
    icon("alarm 1", on_tile(m_bell), 30)
    icon("dua 1", on_tile(m_hands), 30)
    icon("clock", on_tile(lambda p: m_clock(p)), 30)
    icon("clock_Ipad", on_tile(lambda p: m_clock(p)), 45)
    icon("clock_bold", lambda p: m_clock(p), 30, bold=True)
    icon("clock_Bold_Ipad", lambda p: m_clock(p), 45, bold=True)
    icon("info_contactus", lambda p: m_mail(p), 24)
    icon("info_shareapp", lambda p: m_share(p), 24)
    icon("info_rate", lambda p: m_star(p, False), 24)
    icon("moreapps", lambda p: m_grid(p), 24)
    icon("privacy", lambda p: m_shield(p), 24)
    icon("aboutapp", on_tile(lambda p: m_info(p)), 30)
    icon("feedback", on_tile(m_mail_feedback), 30)
    icon("rate_app", on_tile(lambda p: m_star(p, True)), 30)
    icon("app_update", on_tile(m_phone_update), 200)
    icon("exchangeView_icon", lambda p: m_swap(p), 30)
    icon("exchangeView_icon_Ipad", lambda p: m_swap(Pen()), 40)
    icon("tasbih_icon", lambda p: m_beads(p), 22)
    icon("icon_location_white", lambda p: m_pin(white_pen()), 20)
    icon("icon_location_whiteIpad", lambda p: m_pin(white_pen()), 30)

    # quran assistant
    icon("QuranAI", on_tile(lambda p: [fit(m_book(p), 0, 10, 76), fit(m_chat(p), 48, 0, 52)]), 30)
    icon("BoldQuranAI", lambda p: [fit(m_book(p), 0, 10, 76), fit(m_chat(p), 48, 0, 52)], 30, bold=True)
    icon("QuranAiWhite", lambda p: [fit(m_book(white_pen()), 0, 10, 76), fit(m_chat(white_pen()), 48, 0, 52)], 50)
    icon("QuranAiWhiteIpad", lambda p: [fit(m_book(white_pen()), 0, 10, 76), fit(m_chat(white_pen()), 48, 0, 52)], 70)
    icon("quran_ai_dashboard", on_tile(lambda p: [fit(m_book(p), 0, 10, 76), fit(m_chat(p), 48, 0, 52)]), 50)
    icon("icon-receiver", on_tile(lambda p: m_user(p)), 36)
    icon("icon-sender", on_tile(lambda p: [fit(m_book(p), 10, 10, 80)]), 36)
    wide("QuestionBG", bubble(False), 300, 80)
    wide("QuestionBGIpad", bubble(False), 500, 110)
    wide("BoldQuestionBG", bubble(True), 300, 80)
    wide("BoldQuestionBGIpad", bubble(True), 500, 110)
    wide("icon_sender_Bubble", bubble(False, True), 260, 70)
    wide("icon_reciver_bg", receiver_bubble, 260, 70)
    wide("bubbleEdge", tail(False), 11, 25, vb=(22, 50))
    wide("senderEdge", tail(False, True), 11, 25, vb=(22, 50))
    wide("senderEdgeIpad", tail(False, True), 16, 36, vb=(22, 50))
    wide("BoldsenderEdge", tail(True), 11, 25, vb=(22, 50))
    wide("BoldsenderEdgeIpad", tail(True), 16, 36, vb=(22, 50))
    icon("icon_shadow_Quran", quran_shadow, 120)

    # headers, banners and greeting pictures
    wide("ratingHeader", header(lambda p: [fit(m_star(Pen(), True), 0, 0, 100)], "rating"), 390, 180)
    wide("feedback_header", header(lambda p: [fit(m_mail_feedback(Pen()), 0, 0, 100)], "feedback"), 390, 180)
    wide("tasbih_banner", header(lambda p: [fit(m_beads(Pen()), 0, 0, 100)], "tasbih"), 360, 180)
    wide("zakat_calculator_banner", header(lambda p: [fit(m_coins(Pen()), 0, 0, 100)], "zakat"), 360, 180)
    wide("ramdan_karim", ramadan_kareem(True), 300, 110)
    wide("ramdan_karim_dashboard", ramadan_emblem, 200, 80)
    wide("ramdan_karim_arbi", ramadan_kareem_arabic, 300, 110)
    icon("ramadan3DTouch", on_tile(m_crescent_star), 35)
    icon("qibla3DTouch", on_tile(lambda p: m_compass(p)), 35)
    icon("duaIcon3dTouch", on_tile(m_hands), 35)
    icon("dua-hands3DTouch", on_tile(m_hands), 35)
    icon("DX", dx_icon, 50)
    wide("powered_by_google_on_non_white", powered_by, 104, 16)
    wide("Line", faded_line, 300, 2)
    wide("LineIpad", faded_line, 600, 3)

    # social
    icon("icon_facebook_round", social("f"), 40)
    icon("icon_instagram_round", social("cam"), 40)
    icon("icon_twitter_round", social("bird"), 40)
    icon("icon_linkedin", social("in"), 40)
    icon("Icon_OurwebSite", social("globe"), 40)

    # home dashboard mini pictures
    dash = {"img-Dash_Allah": lambda p: [p.area(star_d(50, 50, 44, 36, 8, -67.5)),
                                         text("الله", 50, 60, 30, p.accent, "bold", "Noto Naskh Arabic")],
            "img-Dash_Cal": lambda p: m_calendar(p, moon=True), "img-Dash_Game": m_question,
            "img-Dash_Kalima": m_scroll, "img-Dash_Monthly": m_calendar,
            "img-Dash_Prayer": lambda p: [fit(m_mosque(p), 0, 0, 100)], "img-Dash_Qran": m_open_book,
            "img-Dash_Tashbih": m_beads, "img-Dash_Zakat": m_coins}
    for n, d in dash.items():
        icon(n, on_tile(d, "square"), 80)

    # intro pages
    intro = [lambda p: [fit(m_mosque(p), 0, 0, 100)], lambda p: [fit(m_crescent_star(p), 0, 0, 100)],
             lambda p: [fit(m_book(p), 0, 8, 80), fit(m_chat(p), 50, 0, 50)], m_palette, m_compass, m_beads]
    for i, d in enumerate(intro):
        ITEMS["Intro%d" % i] = Item("Intro%d" % i, intro_page(d, i), 300, 300, vb=(300, 300))
    wide("SplashLogo", splash_logo, 240, 240)

    # Pictures that callers tint (bold variants, bar and tab icons) are drawn
    # as black shapes too, so that a tint keeps their inner detail.
    for n in ("icon_duaBold", "icon_duaBoldIpad", "icon_quranBold", "icon_quranBoldIpad", "icon_tasbihBold",
              "icon_tasbihBoldRightIpad", "icon_Map", "icon_monthly_prayer", "icon_history", "sharePDF", "icon_Slide",
              "tab_quran", "icon_AppWhite", "home", "exchangeView_icon_Ipad", "icon_edit_ipad", "icon_reset_ipad",
              "icon_Edit", "edit_icon", "icon_Reset", "icon_Minus"):
        ITEMS[n].mono = True


def white_pen():
    p = Pen()
    p.line = p.solid = p.accent = WHITE
    p.fill, p.fo = WHITE, 0.3
    p.soft, p.so = WHITE, 0.6
    return p


def red_pen():
    p = Pen()
    p.line = p.solid = p.accent = "#E53935"
    p.fill, p.fo = "#FFCDD2", 1
    p.soft, p.so = "#EF9A9A", 1
    return p


def white_line(draw):
    return lambda p: draw(white_pen())


def intro_start(p):
    # a disc with the arrow cut out
    return [p.solidp(circ(50, 50, 46) + "M28 46h28l-10-10 6-6 20 20-20 20-6-6 10-10h-28z", rule="evenodd")]


def black_ball(p):
    return ['<defs><radialGradient id="ball" cx="0.38" cy="0.35" r="0.7"><stop offset="0" stop-color="#5A6472"/>'
            '<stop offset="0.6" stop-color="#1C2128"/><stop offset="1" stop-color="#050608"/></radialGradient></defs>',
            '<circle cx="50" cy="50" r="46" fill="url(#ball)"/>',
            '<ellipse cx="36" cy="32" rx="12" ry="7" fill="#FFFFFF" fill-opacity="0.35"/>']


def coloured_dial(p):
    return ['<defs><radialGradient id="dial" cx="0.5" cy="0.45" r="0.6"><stop offset="0" stop-color="#FFFFFF"/>'
            '<stop offset="1" stop-color="%s"/></radialGradient></defs>' % PALE,
            '<circle cx="50" cy="50" r="45" fill="url(#dial)" stroke="%s" stroke-width="3"/>' % BLUE] + m_dial(Pen())[1:]


def new_badge(word, outline=False):
    def d(p):
        back = (p.stroke(rrect(4, 26, 92, 48, 24), 4, "#E53935") if outline else p.solidp(rrect(4, 26, 92, 48, 24), "#E53935"))
        return [back, text(word, 50, 58, 26, "#E53935" if outline else WHITE)]
    return d


def google_like(p):
    # a neutral "G" letter on a white disc: our own drawing, not a brand mark
    return ['<circle cx="50" cy="50" r="47" fill="#FFFFFF" stroke="#D9DEE5" stroke-width="2"/>',
            '<path d="M70 38a24 24 0 1 0 4 16h-22" fill="none" stroke="#4A7BEA" stroke-width="9" stroke-linecap="round"/>']


def apple_like(p):
    return ['<circle cx="50" cy="50" r="47" fill="#111111"/>',
            '<path d="M50 36c-6-4-18-4-22 6-4 10 0 26 8 32 4 4 8 2 14 0 6 2 10 4 14 0 8-6 12-22 8-32-4-10-16-10-22-6z" fill="#FFFFFF"/>',
            '<path d="M50 34c0-8 4-12 10-14" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>']


def social(kind):
    colours = {"f": "#3B5BA8", "cam": "#C2477F", "bird": "#2A9DF0", "in": "#1E6FB0", "globe": BLUE}

    def d(p):
        out = ['<circle cx="50" cy="50" r="47" fill="%s"/>' % colours[kind]]
        w = Pen()
        w.line = w.solid = w.accent = WHITE
        w.fill, w.fo = WHITE, 0
        if kind == "f":
            out.append(w.stroke("M56 80v-40c0-8 4-12 12-12h4M44 50h24", 9, WHITE, "butt"))
        elif kind == "cam":
            out += [w.stroke(rrect(28, 28, 44, 44, 12), 6), w.stroke(circ(50, 50, 10), 6), w.solidp(circ(63, 37, 3.5))]
        elif kind == "bird":
            out.append(w.solidp("M26 64c10 2 18 0 24-6-8 0-12-6-12-8 3 1 6 0 7 0-7-2-10-8-10-12 2 1 5 2 7 2-6-6-6-14-3-18 "
                                "8 10 18 14 28 14-2-10 6-18 14-18 4 0 8 2 10 4 3 0 6-2 8-3-1 4-3 6-6 8 3 0 5-1 7-2-2 3-4 5-7 7 "
                                "0 24-18 40-42 40-8 0-15-2-20-6z"))
        elif kind == "in":
            out += [w.stroke("M34 44v24M52 68v-24M52 54c0-6 4-10 9-10s8 4 8 10v14", 8), w.solidp(circ(34, 32, 5))]
        else:
            out += [w.stroke(circ(50, 50, 26), 5), w.stroke("M24 50h52M50 24c-10 8-10 44 0 52M50 24c10 8 10 44 0 52", 4)]
        return out
    return d


def dx_icon(p):
    return ['<defs><linearGradient id="dx" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#2F95FF"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % DEEP,
            '<rect x="2" y="2" width="96" height="96" rx="24" fill="url(#dx)"/>',
            '<circle cx="62" cy="62" r="14" fill="#E53935"/>',
            '<path d="M52 56c6 4 14 4 20 0M52 68c6-4 14-4 20 0" fill="none" stroke="#FFFFFF" stroke-width="2"/>',
            '<path d="M22 78l30-52 8 4-30 52z" fill="#F3D9A6" stroke="#FFFFFF" stroke-width="2" stroke-linejoin="round"/>']


def powered_by(p):
    return [text("powered by", 49, 11.5, 7.5, "#5F6368", "normal", anchor="end"),
            text("Google", 51, 12, 11, "#4A7BEA", "bold", anchor="start")]


def faded_line(p):
    """A thin separator whose ends fade out."""
    w, h = p.vb
    return ['<defs><linearGradient id="ln" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#000" stop-opacity="0"/>'
            '<stop offset="0.15" stop-color="#000" stop-opacity="1"/><stop offset="0.85" stop-color="#000" stop-opacity="1"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0"/></linearGradient></defs>',
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#ln)"/>'
            % (fmt(h), fmt(h * 0.15), fmt(w - 2 * h), fmt(h * 0.7), fmt(h * 0.35))]


def pillar_card(draw):
    def d(p):
        return ['<defs><linearGradient id="pc" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF"/>'
                '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % PALE,
                '<rect x="4" y="4" width="192" height="232" rx="28" fill="url(#pc)" stroke="%s" stroke-width="3"/>' % MID,
                g(m_square_pattern(Pen(True), "star"), 20, 150, 1.6, op=0.06),
                fit(draw(Pen()), 40, 50, 120)]
    return d


def pattern_tile(motif):
    """A card background: a shape fading from full to lighter, with a pattern drawn over it at full strength."""
    def d(p):
        w, h = p.vb
        s = w / 100.0
        return ['<defs><linearGradient id="pt" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#000000" '
                'stop-opacity="0.95"/><stop offset="1" stop-color="#000000" stop-opacity="0.6"/></linearGradient></defs>',
                '<path d="%s" fill="url(#pt)"/>' % rrect(0, 0, w, h, w * 0.12),
                g(m_square_pattern(p, motif), 0, 0, s)]
    return d

def pattern_band(motif, rows=2, fade=False, colour=False):
    def d(p):
        w, h = p.vb
        pen = p if not colour else Pen(True)
        size = h / rows
        out = []
        y = 0
        i = 0
        while y < h:
            x = -(size / 2 if i % 2 else 0)
            while x < w:
                op = 0.25 + 0.75 * (1 - y / h) if fade else 1.0
                out.append(g(m_square_pattern(pen, motif)[:1], x - size * 0.18, y - size * 0.18, size / 28.0, op=op))
                x += size
            y += size
            i += 1
        return out
    return d


def rounded_rectangle(p):
    w, h = p.vb
    return ['<rect x="1" y="1" width="%s" height="%s" rx="18" fill="%s" stroke="%s" stroke-width="2"/>'
            % (fmt(w - 2), fmt(h - 2), MIST, MID)]


def gradient_rect(p):
    w, h = p.vb
    return ['<defs><linearGradient id="gr" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s" stop-opacity="0"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="1"/></linearGradient></defs>' % (DEEP, DEEP),
            '<rect width="%s" height="%s" fill="url(#gr)"/>' % (fmt(w), fmt(h))]


def sky(key, sun=None, moon=None, stars=None, clouds=False, lanterns=False):
    def d(p):
        w, h = p.vb
        s = None if not sun else (sun[0] * w, sun[1] * h, sun[2] * min(w, h) * 2.2, sun[3])
        m = None if not moon else (moon[0] * w, moon[1] * h, moon[2] * min(w, h) * 2.2)
        body = []
        if lanterns:
            for i, x in enumerate((0.15, 0.38, 0.62, 0.85)):
                L = min(w, h) * 0.22
                body.append('<path d="M%s 0v%s" stroke="#FFE6A8" stroke-width="1.5"/>' % (fmt(x * w), fmt(h * (0.1 + 0.05 * (i % 2)))))
                body.append(g(m_ramadan_lantern(gold_pen()), x * w - L / 2, h * (0.1 + 0.05 * (i % 2)), L / 100.0))
        return scene(key, w, h, body, stars, s, m, clouds)
    return d


def gold_pen():
    p = Pen()
    p.line = p.solid = p.accent = "#FFC24D"
    p.fill, p.fo = "#FFE6A8", 0.35
    p.soft, p.so = "#FFC24D", 0.8
    return p


def splash_bg(p):
    w, h = p.vb
    out = ['<defs><linearGradient id="sb" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2F95FF"/>'
           '<stop offset="1" stop-color="#005FCC"/></linearGradient></defs>',
           '<rect width="%s" height="%s" fill="url(#sb)"/>' % (fmt(w), fmt(h))]
    out.append(g(pattern_band("star", 10)(_vb(Pen(True), (w, h))), op=0.08).replace('#000000', '#FFFFFF'))
    out.append(skyline(w, h, h * 0.94, "#FFFFFF", 0.12, 1.2))
    return out


def _vb(p, vb):
    p.vb = vb
    return p


def pillar_background(template):
    def d(p):
        w, h = p.vb
        pen = _vb(Pen(True), (w, h))
        out = []
        if not template:
            out += ['<defs><linearGradient id="pb" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
                    '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (BLUE, DEEP),
                    '<rect width="%s" height="%s" fill="url(#pb)"/>' % (fmt(w), fmt(h))]
        pat = "".join(pattern_band("star", 8)(pen))
        if not template:
            pat = pat.replace("#000000", "#FFFFFF")
        out.append(g(pat, op=0.35 if template else 0.12))
        out.append(skyline(w, h, h * 0.95, "#000000" if template else "#FFFFFF", 0.5 if template else 0.15, w / 300.0))
        return out
    return d


def qibla_themes(p):
    w, h = p.vb
    out = ['<defs><radialGradient id="qt" cx="0.5" cy="0.5" r="0.55"><stop offset="0" stop-color="#FFFFFF"/>'
           '<stop offset="1" stop-color="%s"/></radialGradient></defs>' % PALE,
           '<rect width="%s" height="%s" rx="40" fill="url(#qt)"/>' % (fmt(w), fmt(h))]
    out.append(g(m_square_pattern(Pen(True), "star"), 0, 0, w / 100.0, op=0.06))
    out.append(fit(compass_ring(Pen()), w * 0.1, h * 0.1, w * 0.8))
    out.append(fit(m_kaaba(Pen()), w * 0.4, h * 0.4, w * 0.2))
    return out


def compass_dial(p):
    out = ['<circle cx="50" cy="50" r="48" fill="#FFFFFF" stroke="%s" stroke-width="1.5"/>' % PALE,
           '<circle cx="50" cy="50" r="40" fill="%s"/>' % MIST]
    for i in range(72):
        a = math.radians(i * 5)
        r1 = 41 if i % 18 == 0 else (43 if i % 2 == 0 else 44.5)
        out.append('<path d="M%s %sL%s %s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (
            fmt(50 + r1 * math.cos(a)), fmt(50 + r1 * math.sin(a)), fmt(50 + 47 * math.cos(a)), fmt(50 + 47 * math.sin(a)),
            DARK if i % 18 == 0 else MID, "1.2" if i % 18 == 0 else "0.6"))
    for lab, ang in (("N", 0), ("E", 90), ("S", 180), ("W", 270)):
        a = math.radians(ang - 90)
        out.append(text(lab, 50 + 32 * math.cos(a), 50 + 32 * math.sin(a) + 3.5, 10, BLUE if lab != "N" else "#E53935"))
    out.append('<path d="%s" fill="none" stroke="%s" stroke-width="0.8"/>' % (star_d(50, 50, 24, 10, 8), MID))
    return out


def compass_ring(p):
    return ['<circle cx="50" cy="50" r="46" fill="none" stroke="%s" stroke-width="5"/>' % BLUE,
            '<circle cx="50" cy="50" r="41" fill="none" stroke="%s" stroke-width="1.2"/>' % MID,
            '<path d="M50 0l6 10h-12z" fill="%s"/>' % DARK]


def needle(p):
    w, h = p.vb
    cx, cy = w / 2.0, h / 2.0
    L = h * 0.48
    return ['<path d="M%s %sl%s %sh-%sz" fill="#E53935"/>' % (fmt(cx), fmt(cy - L), fmt(7), fmt(L), fmt(14)),
            '<path d="M%s %sl%s -%sh-%sz" fill="%s"/>' % (fmt(cx), fmt(cy + L), fmt(7), fmt(L), fmt(14), DARK),
            '<circle cx="%s" cy="%s" r="9" fill="#FFFFFF" stroke="%s" stroke-width="3"/>' % (fmt(cx), fmt(cy), DARK),
            g(m_kaaba(Pen()), cx - 9, cy - L - 22, 0.18)]


def bubble(template, sender=False):
    def d(p):
        w, h = p.vb
        r = min(22, h / 2.5)
        if template:
            # the tinted bubble stays light, like the coloured one: a faint fill inside a solid edge
            return ['<defs><linearGradient id="qb" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#000000" '
                    'stop-opacity="0.05"/><stop offset="1" stop-color="#000000" stop-opacity="0.2"/></linearGradient></defs>',
                    '<rect x="1" y="1" width="%s" height="%s" rx="%s" fill="url(#qb)" stroke="#000000" stroke-width="2"/>'
                    % (fmt(w - 2), fmt(h - 2), fmt(r))]
        fill = BLUE if sender else MIST
        return ['<defs><linearGradient id="qb" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="%s"/>'
                '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % ((MID, DARK) if sender else ("#FFFFFF", PALE)),
                '<rect x="1" y="1" width="%s" height="%s" rx="%s" fill="url(#qb)" stroke="%s" stroke-width="2"/>'
                % (fmt(w - 2), fmt(h - 2), fmt(r), fill)]
    return d


def receiver_bubble(p):
    w, h = p.vb
    return ['<rect x="1" y="1" width="%s" height="%s" rx="20" fill="#F1F3F6" stroke="#DCE1E8" stroke-width="2"/>' % (fmt(w - 2), fmt(h - 2))]


def tail(template, coloured_sender=False):
    def d(p):
        c = "#000000" if p.template else (BLUE if coloured_sender else MID)
        out = ['<path d="M0 0h8c2 18 6 32 14 44 2 3 0 6-3 6-8 0-16-6-19-10z" fill="%s"/>' % c]
        if template:
            out.append('<path d="M0 0h6c2 16 5 28 12 40" fill="none" stroke="#000000" stroke-opacity="0.5" stroke-width="1"/>')
        return out
    return d


def quran_shadow(p):
    return ['<defs><radialGradient id="sh" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#003D7A" stop-opacity="0.35"/>'
            '<stop offset="1" stop-color="#003D7A" stop-opacity="0"/></radialGradient></defs>',
            '<ellipse cx="52" cy="86" rx="40" ry="9" fill="url(#sh)"/>', fit(m_quran_stand(Pen()), 10, 0, 84)]


def header(draw, key):
    def d(p):
        w, h = p.vb
        out = ['<defs><linearGradient id="hd" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="%s"/>'
               '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (MIST, PALE),
               '<rect width="%s" height="%s" rx="24" fill="url(#hd)"/>' % (fmt(w), fmt(h))]
        out.append(g(m_square_pattern(Pen(True), "star"), w * 0.62, -h * 0.1, h * 1.2 / 100.0, op=0.06))
        out.append(g(m_square_pattern(Pen(True), "circle"), -h * 0.3, h * 0.4, h / 100.0, op=0.05))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF"/>' % (fmt(w / 2), fmt(h / 2), fmt(h * 0.36)))
        out.append(fit(draw(p), w / 2 - h * 0.25, h / 2 - h * 0.25, h * 0.5))
        for i, (x, y, r) in enumerate(((0.15, 0.25, 6), (0.82, 0.7, 5), (0.25, 0.78, 4), (0.75, 0.2, 4))):
            out.append('<path d="%s" fill="%s"/>' % (star_d(w * x, h * y, r * h / 100.0 * 2, r * h / 100.0 * 0.9), MID if i % 2 else GOLD))
        return out
    return d


def ramadan_lattice(p):
    """The Ramadan mode's backdrop: a lattice of eight-pointed stars joined
    by a diamond grid, a crescent with a star in the upper corner and a row
    of domes and minarets along the bottom, all within the picture."""
    w, h = p.vb
    step = 48.0
    out = []
    grid = []
    y = step / 2
    row = 0
    while y < h:
        x = step / 2 + (step / 2 if row % 2 else 0)
        while x < w:
            grid.append((x, y))
            x += step
        y += step / 2
        row += 1
    lines = []
    for (x, y) in grid:
        lines.append("M%s %sL%s %sL%s %sL%s %sz" % (fmt(x), fmt(y - step / 2 + 12), fmt(x + step / 2 - 12), fmt(y),
                                                    fmt(x), fmt(y + step / 2 - 12), fmt(x - step / 2 + 12), fmt(y)))
    out.append('<path d="%s" fill="none" stroke="#000000" stroke-opacity="0.35" stroke-width="1.2"/>' % "".join(lines))
    stars = "".join(star_d(x, y, 9, 6.2, 8, -90) for (x, y) in grid)
    out.append('<path d="%s" fill="#000000" fill-opacity="0.22" stroke="#000000" stroke-opacity="0.6" '
               'stroke-width="1"/>' % stars)
    out.append('<path d="%s" fill="#000000" fill-opacity="0.5"/>' % "".join(
        "M%s %sm-2 0a2 2 0 1 0 4 0a2 2 0 1 0 -4 0" % (fmt(x), fmt(y)) for (x, y) in grid))
    # crescent and star, kept clear of the edges
    cx, cy, r = w - 46, 44, 24
    out.append('<path d="M%s %sa%s %s 0 1 0 %s %sa%s %s 0 1 1 %s %sz" fill="#000000" fill-opacity="0.85"/>'
               % (fmt(cx + r * 0.35), fmt(cy - r * 0.94), fmt(r), fmt(r), fmt(0), fmt(r * 1.88),
                  fmt(r * 0.8), fmt(r * 0.8), fmt(0), fmt(-r * 1.88)))
    out.append('<path d="%s" fill="#000000" fill-opacity="0.85"/>' % star_d(cx + r * 0.75, cy - r * 0.2, 7, 3, 5))
    out.append(skyline(w, h, h, "#000000", 0.55, w / 300.0 * 0.8))
    return out


def ramadan_kareem(template):
    """The greeting: a crescent holding a star, beside the two words set
    large on two lines, sized to fill the picture's height."""
    def d(p):
        w, h = p.vb
        col = "#000000" if template else BLUE
        r = h * 0.42
        cx, cy = r + h * 0.04, h / 2
        moon = ('<path d="M%s %sa%s %s 0 1 0 %s %sa%s %s 0 1 1 %s %sz" fill="%s"/>'
                % (fmt(cx + r * 0.3), fmt(cy - r * 0.95), fmt(r), fmt(r), fmt(0), fmt(r * 1.9),
                   fmt(r * 0.78), fmt(r * 0.78), fmt(0), fmt(-r * 1.9), col))
        star = '<path d="%s" fill="%s"/>' % (star_d(cx + r * 0.55, cy - r * 0.1, r * 0.32, r * 0.13, 5), col)
        left = cx + r * 1.05
        size = min(h * 0.34, (w - left) / 5.6)  # "Ramadan" fits beside the crescent
        return [moon, star,
                text("Ramadan", (left + w) / 2, h / 2 - size * 0.1, size, col, "bold", "DejaVu Serif"),
                text("Kareem", (left + w) / 2, h / 2 + size * 1.0, size * 0.88, col, "normal", "DejaVu Serif",
                     op=0.75 if template else None)]
    return d


def ramadan_emblem(p):
    """The Ramadan card's emblem, set beside the card's own words: a crescent
    holding a star between two lanterns hung from the top edge."""
    w, h = p.vb
    size = h * 0.86
    moon = fit(m_crescent_star(p), (w - size) / 2, (h - size) / 2, size)
    out = [moon]
    for x, drop, lsize in ((w * 0.2, h * 0.22, h * 0.58), (w * 0.8, h * 0.08, h * 0.66)):
        out.append(p.stroke("M%s 0v%s" % (fmt(x), fmt(drop + lsize * 0.05)), p.sw * 0.35))
        out.append(fit(m_ramadan_lantern(p), x - lsize / 2, drop, lsize))
    return out


def ramadan_kareem_arabic(p):
    w, h = p.vb
    return ['<defs><linearGradient id="gk" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFE08A"/>'
            '<stop offset="1" stop-color="#F0A020"/></linearGradient></defs>',
            text("رمضان كريم", w / 2, h * 0.68, h * 0.5, "url(#gk)", "bold", "Noto Naskh Arabic"),
            '<path d="%s" fill="#F0A020"/>' % star_d(w * 0.1, h * 0.3, 8, 3.5),
            '<path d="%s" fill="#F0A020"/>' % star_d(w * 0.9, h * 0.3, 8, 3.5)]


def intro_page(draw, i):
    def d(p):
        out = ['<defs><radialGradient id="ib" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFFFFF"/>'
               '<stop offset="0.7" stop-color="%s"/><stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>' % (MIST, MIST),
               '<circle cx="150" cy="150" r="148" fill="url(#ib)"/>',
               '<circle cx="150" cy="150" r="100" fill="%s"/>' % PALE,
               '<circle cx="150" cy="150" r="122" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="4 8"/>' % MID]
        for k, (x, y, r) in enumerate(((50, 60, 8), (250, 70, 6), (262, 220, 9), (40, 230, 5))):
            out.append('<path d="%s" fill="%s"/>' % (star_d(x, y, r, r * 0.45), GOLD if (k + i) % 2 else MID))
        out.append(fit(draw(Pen()), 90, 90, 120))
        return out
    return d


def splash_logo(p):
    """The app's logo: a white mosque with a crescent on a blue tile (240 units)."""
    door = "#0A6FE0"
    return ['<defs><linearGradient id="lg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2F95FF"/>'
            '<stop offset="1" stop-color="#005FCC"/></linearGradient></defs>',
            '<rect x="8" y="8" width="224" height="224" rx="52" fill="url(#lg)"/>',
            '<g fill="#FFFFFF">',
            '<path d="M120 74c-30 14-46 32-46 54h92c0-22-16-40-46-54z"/>',
            '<rect x="118.5" y="56" width="3" height="20"/>',
            '<path d="M121 40a8 8 0 1 0 6 13a6.5 6.5 0 1 1 -6 -13z"/>',
            '<rect x="74" y="126" width="92" height="60"/>',
            '<rect x="50" y="98" width="13" height="88"/><path d="M48 100l8.5-24 8.5 24z"/><rect x="46" y="120" width="21" height="5" rx="2"/>',
            '<rect x="177" y="98" width="13" height="88"/><path d="M175 100l8.5-24 8.5 24z"/><rect x="173" y="120" width="21" height="5" rx="2"/>',
            '<rect x="38" y="184" width="164" height="9" rx="4.5"/>',
            '</g>',
            '<path d="M106 186v-24a14 14 0 0 1 28 0v24z" fill="%s"/>' % door,
            '<path d="M84 160v-12a6 6 0 0 1 12 0v12z" fill="%s"/>' % door,
            '<path d="M144 160v-12a6 6 0 0 1 12 0v12z" fill="%s"/>' % door,
            '<path d="%s" fill="#FFFFFF"/>' % star_d(186, 50, 9, 3.8),
            '<path d="%s" fill="#FFFFFF" fill-opacity="0.7"/>' % star_d(54, 46, 5, 2.1),
            '<path d="%s" fill="#FFFFFF" fill-opacity="0.5"/>' % star_d(206, 92, 4, 1.7)]


def read_names():
    path = os.path.join(ROOT, "assets", "svg", "img", "catalogue.txt")
    names, templates, vectors = [], set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, kind, tmpl = line.split("\t")
            names.append(name)
            if tmpl == "template":
                templates.add(name)
            if kind == "svg":
                vectors.add(name)
    return names, templates, vectors


def render_svg(item, template):
    p = Pen(template=template, bold=item.bold)
    p.vb = item.vb
    body = item.draw(p)
    if isinstance(body, str):
        body = [body]
    vw, vh = item.vb
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n'
            % (fmt(item.w), fmt(item.h), fmt(vw), fmt(vh), "\n".join(b for b in body if b)))


def generate():
    """Returns {relative path: text} of every file the generator owns."""
    define()
    names, templates, vectors = read_names()
    missing = [n for n in names if n not in ITEMS]
    extra = [n for n in ITEMS if n not in names]
    if missing or extra:
        raise SystemExit("make_images: no drawing for %s; drawings not in the catalogue: %s" % (missing, extra))
    files = {}
    rows = []
    for n in names:
        item = ITEMS[n]
        svg = render_svg(item, n in templates or item.mono)
        if n in vectors:
            files["assets/img/%s.svg" % n] = svg
            rows.append("%s\tsvg\t%d\t%s\t%s" % (n, n in templates, fmt(item.w), fmt(item.h)))
        else:
            files["assets/svg/img/%s.svg" % n] = svg
            rows.append("%s\tpng\t%d\t%d\t%d" % (n, n in templates, round(item.w * item.scale),
                                                  round(item.h * item.scale)))
    # The splash screen's logo is the catalogue's SplashLogo drawing.
    files["assets/svg/splash_logo.svg"] = render_svg(ITEMS["SplashLogo"], False)
    files.update(promo_images())
    files["assets/svg/img/manifest.tsv"] = (
        "# name\ttype\ttemplate\twidth\theight (pixels for png, points for svg); written by scripts/make_images.py\n"
        + "\n".join(rows) + "\n")
    files.update(watch_frames())
    return files


# --- the watch's image sequences ------------------------------------------
WATCH_BLUE = "#46A6F0"


def watch_arc(k, frames=96):
    """Frame k of the day arc: a faint ring, and the part of the day gone
    (k + 1 of 96 parts) drawn clockwise from the top, ending in a dot."""
    cx = cy = 93
    r = 84
    a = 2 * math.pi * (k + 1) / frames
    ex, ey = cx + r * math.sin(a), cy - r * math.cos(a)
    track = '<circle cx="93" cy="93" r="84" fill="none" stroke="#FFFFFF" stroke-opacity="0.12" stroke-width="9"/>'
    if k + 1 >= frames:
        arc = '<circle cx="93" cy="93" r="84" fill="none" stroke="%s" stroke-width="9"/>' % WATCH_BLUE
    else:
        large = 1 if a > math.pi else 0
        arc = ('<path d="M93 9A84 84 0 %d 1 %s %s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
               % (large, fmt(round(ex, 2)), fmt(round(ey, 2)), WATCH_BLUE))
    dot = '<circle cx="%s" cy="%s" r="7" fill="#FFFFFF"/>' % (fmt(round(ex, 2)), fmt(round(ey, 2)))
    return [track, arc, dot]


def watch_activity(k, frames=30):
    """Frame k of the busy indicator: twelve bars round a centre, the
    brightest one turning once in 30 frames."""
    out = []
    lead = k * 12.0 / frames
    for i in range(12):
        age = (lead - i) % 12
        op = max(0.15, 1 - age / 12)
        out.append('<rect x="28" y="4" width="4" height="14" rx="2" fill="#FFFFFF" fill-opacity="%s" '
                   'transform="rotate(%d 30 30)"/>' % (fmt(round(op, 2)), i * 30))
    return out


def watch_frames():
    files, rows = {}, []
    for name, count, draw, size in (("singleArc", 96, watch_arc, 186), ("Activity", 30, watch_activity, 60)):
        for k in range(count):
            body = draw(k)
            files["assets/svg/wrist/%s%d.svg" % (name, k)] = (
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
                % (size, size, size, size, "\n".join(body)))
            rows.append("%s%d\tpng\t0\t%d\t%d" % (name, k, size * 2, size * 2))
    files["assets/svg/wrist/manifest.tsv"] = (
        "# name\ttype\ttemplate\twidth\theight (pixels); written by scripts/make_images.py\n" + "\n".join(rows) + "\n")
    return files


def promo_images():
    """The marketing pop-up's close button and the call-to-action mark (60 x 60)."""
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="60" viewBox="0 0 60 60">\n'
    close = (head + '<circle cx="30" cy="30" r="28" fill="#E5E5EA"/>\n'
             '<path d="M20 20 L40 40 M40 20 L20 40" stroke="#3C3C43" stroke-width="5" '
             'stroke-linecap="round" fill="none"/>\n</svg>\n')
    get_it = (head + '<circle cx="30" cy="30" r="27" fill="none" stroke="#FFFFFF" stroke-width="5"/>\n'
              '<path d="M30 15 L30 40 M19 30 L30 41 L41 30" stroke="#FFFFFF" stroke-width="5" '
              'stroke-linecap="round" stroke-linejoin="round" fill="none"/>\n</svg>\n')
    return {"assets/svg/promo/close_icon.svg": close, "assets/svg/promo/get_it_now_icon.svg": get_it}


def existing():
    found = {}
    with open(os.path.join(ROOT, "assets/svg/splash_logo.svg"), encoding="utf-8") as fh:
        found["assets/svg/splash_logo.svg"] = fh.read()
    for d in ("assets/img", "assets/svg/img", "assets/svg/promo", "assets/svg/wrist"):
        if not os.path.isdir(os.path.join(ROOT, d)):
            continue
        for f in os.listdir(os.path.join(ROOT, d)):
            if f.endswith(".svg") or f == "manifest.tsv":
                with open(os.path.join(ROOT, d, f), encoding="utf-8") as fh:
                    found["%s/%s" % (d, f)] = fh.read()
    return found


def main(argv):
    files = generate()
    on_disk = existing()
    if "--check" in argv:
        stale = sorted(k for k in set(files) | set(on_disk) if files.get(k) != on_disk.get(k))
        for k in stale:
            sys.stderr.write("make_images: %s is not what the generator draws\n" % k)
        if stale:
            sys.stderr.write("make_images: run python3 scripts/make_images.py and commit the result\n")
            return 1
        print("make_images: %d files up to date" % len(files))
        return 0
    for k in on_disk:
        if k not in files:
            os.remove(os.path.join(ROOT, k))
    for k, text_ in files.items():
        path = os.path.join(ROOT, k)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if on_disk.get(k) != text_:
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text_)
    print("make_images: %d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
