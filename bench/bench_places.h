/*
 * A constant table the prayer-time benchmarks index by their range argument, 0 to 5, so its length
 * and those ranges must change together.
 */
#pragma once

// Places for the prayer-time benchmarks: latitude, longitude, zone.
struct BenchPlace
{
    const char *name;
    double lat;
    double lng;
    double zone;
};

inline constexpr BenchPlace benchPlaces[] = {
    {"equator", 0.0, 0.0, 0.0},
    {"Karachi", 24.8607, 67.0011, 5.0},
    {"London", 51.5074, -0.1278, 0.0},
    {"Sydney", -33.8688, 151.2093, 10.0},
    {"Apia", -13.8333, -171.7667, 13.0},
    {"Tromso", 69.6492, 18.9553, 1.0},
};
