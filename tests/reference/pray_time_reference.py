#!/usr/bin/env python3
"""Reference prayer times for the engine tests, written from the algorithm's
description alone (no code shared with the C++ engines).

  pray_time_reference.py sweep > pray_time_sweep.tsv
  pray_time_reference.py rows          # C++ rows for the hand-picked table
  pray_time_reference.py one Y M D LAT LNG ZONE METHOD JURISTIC RULE

Python floats are IEEE doubles and math uses the C library, so the values
agree with a faithful C++ implementation to the last bit in nearly every case.
"""
import math
import random
import sys

PI = 3.141592653589793
# Fajr angle, Maghrib selector, Maghrib value, Isha selector, Isha value
METHODS = [
    (16, 0, 4, 0, 14),      # Jafari
    (18, 1, 0, 0, 18),      # Karachi
    (15, 1, 0, 0, 15),      # ISNA
    (18, 1, 0, 0, 17),      # MWL
    (18.5, 1, 0, 1, 90),    # Makkah
    (19.5, 1, 0, 0, 17.5),  # Egypt
    (17.7, 0, 4.5, 0, 14),  # Tehran
    (18, 1, 0, 0, 17),      # Custom
]
import struct
ONE_SEVENTH = struct.unpack('f', struct.pack('f', 0.14286))[0]
assert ONE_SEVENTH == 0.14285999536514282


def rad(d): return (d * PI) / 180.0
def deg(r): return (r * 180.0) / PI
def sin_d(d): return math.sin(rad(d))
def cos_d(d): return math.cos(rad(d))
def tan_d(d): return math.tan(rad(d))


def acos_d(x):
    if x < -1 or x > 1 or x != x:
        return float('nan')
    return deg(math.acos(x))


def mod_angle(a):
    a = a - 360.0 * math.floor(a / 360.0)
    return a + 360.0 if a < 0 else a


def mod_hour(h):
    if h != h or math.isinf(h):
        return float('nan')
    h = h - 24.0 * math.floor(h / 24.0)
    return h + 24.0 if h < 0 else h


def julian(y, m, d):
    if m < 3:
        y -= 1
        m += 12
    a = math.floor(y / 100.0)
    b = 2 - a + math.floor(a / 4.0)
    return math.floor(365.25 * (y + 4716)) + math.floor(30.6001 * (m + 1)) + d + b - 1524.5


def sun(jd):
    D = jd - 2451545.0
    g = mod_angle(357.529 + 0.98560028 * D)
    q = mod_angle(280.459 + 0.98564736 * D)
    L = mod_angle(q + 1.915 * sin_d(g) + 0.020 * sin_d(2 * g))
    e = 23.439 - 0.00000036 * D
    decl = deg(math.asin(sin_d(e) * sin_d(L)))
    ra = mod_hour(deg(math.atan2(cos_d(e) * sin_d(L), cos_d(L))) / 15.0)
    return decl, q / 15.0 - ra


def day_times(y, m, d, lat, lng, zone, method, juristic, rule):
    fajr_angle, msel, mval, isel, ival = METHODS[method]
    jdate = julian(y, m, d) - lng / 360.0

    def midday(t):
        return mod_hour(12 - sun(jdate + t)[1])

    def at_angle(t, G):
        decl = sun(jdate + t)[0]
        z = midday(t)
        v = acos_d((-sin_d(G) - sin_d(decl) * sin_d(lat)) / (cos_d(decl) * cos_d(lat))) / 15.0
        return z - v if G > 90 else z + v

    def asr(step, t):
        decl = sun(jdate + t)[0]
        G = -deg(math.atan2(1.0, step + tan_d(abs(lat - decl))))
        return at_angle(t, G)

    t = [h / 24.0 for h in (5, 6, 12, 13, 18, 18, 18)]
    r = [
        at_angle(t[0], 180 - fajr_angle),
        at_angle(t[1], 179.167),
        midday(t[2]),
        asr(juristic + 1, t[3]),
        at_angle(t[4], 0.833),
        at_angle(t[5], mval),
        at_angle(t[6], ival),
    ]
    shift = zone - lng / 15.0
    r = [x + shift for x in r]
    if msel == 1:
        r[5] = r[4] + mval / 60.0
    if isel == 1:
        r[6] = r[5] + ival / 60.0

    def portion(angle):
        if rule == 0:
            return 0.5
        if rule == 1:
            return ONE_SEVENTH
        return angle / 60.0

    nan = lambda x: x != x
    night = mod_hour(r[1] - r[4])
    p = portion(fajr_angle) * night
    if nan(r[0]) or mod_hour(r[1] - r[0]) > p:
        r[0] = r[1] - p
    p = portion(ival if isel == 0 else 18) * night
    if nan(r[6]) or mod_hour(r[6] - r[4]) > p:
        r[6] = r[4] + p
    p = portion(mval if msel == 0 else 4) * night
    if nan(r[5]) or mod_hour(r[5] - r[4]) > p:
        r[5] = r[4] + p
    return r


def text(h):
    if h != h:
        return "-----"
    h = mod_hour(h + 1 / 120.0)
    hh = math.floor(h)
    mm = math.floor((h - hh) * 60)
    return "%02d:%02d" % (hh, mm)


def noaa_sunrise_sunset(y, m, d, lat, lng, zone):
    """Sunrise and sunset from the NOAA solar calculator's equations, a
    different model, to check that the engine's astronomy is sound."""
    import datetime
    n = datetime.date(y, m, d).timetuple().tm_yday
    gamma = 2 * math.pi / 365 * (n - 1)
    eqt = 229.18 * (0.000075 + 0.001868 * math.cos(gamma) - 0.032077 * math.sin(gamma)
                    - 0.014615 * math.cos(2 * gamma) - 0.040849 * math.sin(2 * gamma))
    decl = (0.006918 - 0.399912 * math.cos(gamma) + 0.070257 * math.sin(gamma)
            - 0.006758 * math.cos(2 * gamma) + 0.000907 * math.sin(2 * gamma)
            - 0.002697 * math.cos(3 * gamma) + 0.00148 * math.sin(3 * gamma))
    la = math.radians(lat)
    c = (math.cos(math.radians(90.833)) / (math.cos(la) * math.cos(decl))
         - math.tan(la) * math.tan(decl))
    if c < -1 or c > 1:
        return None
    ha = math.degrees(math.acos(c))
    rise = 720 - 4 * (lng + ha) - eqt
    sett = 720 - 4 * (lng - ha) - eqt
    return rise / 60 + zone, sett / 60 + zone


def fmt_row(args, r):
    return "\t".join([str(a) for a in args] + [text(x) for x in r] + [repr(x) for x in r])


def sweep():
    rnd = random.Random(20261216)
    print("# y\tm\td\tlat\tlng\tzone\tmethod\tjuristic\trule\t7 texts\t7 unreduced hours")
    places = [
        (0.0, 0.0, 0.0), (1.3521, 103.8198, 8.0), (-0.1807, -78.4678, -5.0),
        (51.5074, -0.1278, 0.0), (40.7128, -74.006, -5.0), (21.4225, 39.8262, 3.0),
        (24.8607, 67.0011, 5.0), (-33.8688, 151.2093, 10.0), (-34.6037, -58.3816, -3.0),
        (-13.8333, -171.7667, 13.0), (-18.1416, 178.4419, 12.0), (64.8378, -147.7164, -9.0),
        (69.6492, 18.9553, 1.0), (65.5848, 22.1547, 1.0), (-54.8019, -68.303, -3.0),
        (78.2232, 15.6267, 1.0), (27.7172, 85.324, 5.75), (28.6139, 77.209, 5.5),
    ]
    for lat, lng, zone in places:
        for k in range(0, 366, 6):
            import datetime
            dt = datetime.date(2026, 1, 1) + datetime.timedelta(days=k)
            method = rnd.randrange(8)
            juristic = rnd.randrange(2)
            rule = rnd.randrange(3)
            args = (dt.year, dt.month, dt.day, lat, lng, zone, method, juristic, rule)
            print(fmt_row(args, day_times(*args)))
    for _ in range(700):
        y = rnd.randrange(1900, 2101)
        m = rnd.randrange(1, 13)
        d = rnd.randrange(1, 29)
        lat = round(rnd.uniform(-89.9, 89.9), 4)
        lng = round(rnd.uniform(-180, 180), 4)
        zone = rnd.choice([round(lng / 15), round(lng / 15) + 1, rnd.randrange(-12, 15) + rnd.choice([0, 0.5, 0.75])])
        zone = float(zone)
        args = (y, m, d, lat, lng, zone, rnd.randrange(8), rnd.randrange(2), rnd.randrange(3))
        print(fmt_row(args, day_times(*args)))


# Hand-picked places and days for the engine's table test: the equator,
# middle latitudes of both hemispheres, both sides of the date line, and
# above 65 degrees in summer and in winter.
CURATED = [
    ("equator 0,0 equinox MWL", 2026, 3, 20, 0.0, 0.0, 0.0, 3, 0, 2),
    ("Singapore Karachi hanafi", 2026, 8, 15, 1.3521, 103.8198, 8.0, 1, 1, 2),
    ("Quito ISNA", 2026, 1, 10, -0.1807, -78.4678, -5.0, 2, 0, 0),
    ("Makkah Makkah", 2026, 2, 17, 21.4225, 39.8262, 3.0, 4, 0, 2),
    ("Cairo Egypt summer", 2026, 7, 1, 30.0444, 31.2357, 3.0, 5, 0, 2),
    ("Tehran Tehran", 2026, 3, 21, 35.6892, 51.389, 3.5, 6, 0, 2),
    ("Qom Jafari", 2026, 9, 22, 34.6401, 50.8764, 3.5, 0, 0, 1),
    ("London MWL winter", 2026, 1, 15, 51.5074, -0.1278, 0.0, 3, 0, 2),
    ("London MWL summer midnight rule", 2026, 6, 21, 51.5074, -0.1278, 1.0, 3, 0, 0),
    ("London MWL summer one-seventh", 2026, 6, 21, 51.5074, -0.1278, 1.0, 3, 0, 1),
    ("London MWL summer angle-based", 2026, 6, 21, 51.5074, -0.1278, 1.0, 3, 0, 2),
    ("New York ISNA hanafi", 2026, 11, 3, 40.7128, -74.006, -5.0, 2, 1, 2),
    ("Karachi Karachi hanafi", 2026, 4, 30, 24.8607, 67.0011, 5.0, 1, 1, 2),
    ("Delhi Karachi zone 5.5", 2026, 10, 2, 28.6139, 77.209, 5.5, 1, 0, 2),
    ("Kathmandu zone 5.75 custom", 2026, 5, 12, 27.7172, 85.324, 5.75, 7, 0, 2),
    ("Sydney summer", 2026, 1, 20, -33.8688, 151.2093, 11.0, 3, 0, 2),
    ("Sydney winter hanafi", 2026, 7, 20, -33.8688, 151.2093, 10.0, 3, 1, 2),
    ("Buenos Aires Egypt", 2026, 12, 1, -34.6037, -58.3816, -3.0, 5, 0, 2),
    ("Ushuaia summer one-seventh", 2026, 12, 21, -54.8019, -68.303, -3.0, 3, 0, 1),
    ("Apia west of date line zone 13", 2026, 9, 1, -13.8333, -171.7667, 13.0, 3, 0, 2),
    ("Suva east of date line zone 12", 2026, 9, 1, -18.1416, 178.4419, 12.0, 3, 0, 2),
    ("Honolulu zone -10", 2026, 2, 28, 21.3069, -157.8583, -10.0, 2, 0, 2),
    ("Lulea summer midnight rule", 2026, 6, 10, 65.5848, 22.1547, 2.0, 3, 0, 0),
    ("Lulea summer one-seventh", 2026, 6, 10, 65.5848, 22.1547, 2.0, 3, 0, 1),
    ("Lulea summer angle-based", 2026, 6, 10, 65.5848, 22.1547, 2.0, 3, 0, 2),
    ("Lulea summer Makkah angle-based", 2026, 6, 10, 65.5848, 22.1547, 2.0, 4, 0, 2),
    ("Lulea summer Jafari", 2026, 6, 10, 65.5848, 22.1547, 2.0, 0, 1, 2),
    ("Lulea winter", 2026, 12, 21, 65.5848, 22.1547, 1.0, 3, 0, 2),
    ("Gallivare winter no Asr", 2026, 12, 21, 67.1339, 20.6528, 1.0, 3, 0, 2),
    ("Tromso polar day", 2026, 6, 21, 69.6492, 18.9553, 2.0, 3, 0, 2),
    ("Tromso polar night", 2026, 12, 21, 69.6492, 18.9553, 1.0, 3, 0, 2),
    ("Longyearbyen polar night", 2026, 12, 21, 78.2232, 15.6267, 1.0, 3, 0, 2),
    ("Fairbanks winter", 2026, 12, 21, 64.8378, -147.7164, -9.0, 2, 0, 2),
    ("Fairbanks summer", 2026, 6, 21, 64.8378, -147.7164, -8.0, 2, 0, 1),
    ("leap day", 2024, 2, 29, 33.5138, 36.2765, 2.0, 3, 0, 2),
    ("year 1900", 1900, 1, 1, 48.8566, 2.3522, 0.0, 3, 0, 2),
    ("year 2100", 2100, 12, 31, 41.0082, 28.9784, 3.0, 3, 1, 2),
]


def cpp_rows():
    for name, *args in CURATED:
        r = day_times(*args)
        y, m, d, lat, lng, zone, method, juristic, rule = args
        texts = ", ".join('"%s"' % text(x) for x in r)
        print('    QTest::newRow("%s") << %d << %d << %d << %r << %r << %r << %d << %d << %d\n'
              '        << QStringList{%s};' % (name, y, m, d, lat, lng, zone, method, juristic, rule, texts))


if __name__ == "__main__":
    cmd = sys.argv[1] if len(sys.argv) > 1 else "sweep"
    if cmd == "sweep":
        sweep()
    elif cmd == "rows":
        cpp_rows()
    elif cmd == "one":
        a = sys.argv[2:]
        args = (int(a[0]), int(a[1]), int(a[2]), float(a[3]), float(a[4]), float(a[5]), int(a[6]), int(a[7]), int(a[8]))
        r = day_times(*args)
        print(" ".join(text(x) for x in r))
        print(" ".join(repr(x) for x in r))
        print(" ".join(repr(mod_hour(x)) if x == x else "nan" for x in r))
        print("noaa", noaa_sunrise_sunset(args[0], args[1], args[2], args[3], args[4], args[5]))
