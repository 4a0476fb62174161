#pragma once

// The place and day the prayer screens are tested at: London, 5 March 2026
// 15:08:30, first-launch calculation settings, a geocoder that answers
// "London", "United Kingdom".

#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/test_support.h"

inline const QTimeZone kLondon("Europe/London");

// A moment of March 2026 in London.
inline QDateTime at(int day, QTime time)
{
    return QDateTime(QDate(2026, 3, day), time, kLondon);
}

struct LondonFixture
{
    TestDataDir dir;
    FakeClock clock{at(5, QTime(15, 8, 30))};
    FakeLocationProvider provider;
    FakeHostChannels channels;

    LondonFixture()
    {
        Prefs::instance().setString(QStringLiteral("UserLastLocation"), QStringLiteral("51.5,-0.12"));
        PrayerSettings::setCalculationMethod(3);
        PrayerSettings::setJuristicMethod(0);
        PrayerSettings::setAdjustMethod(2);
        provider.geocoder = [](double, double) {
            FakeLocationProvider::GeocodeAnswer answer;
            answer.marks = {Placemark{QStringLiteral("London"), QStringLiteral("United Kingdom"), QStringLiteral("GB")}};
            return answer;
        };
    }
    void setNow(int day, QTime time) { clock.set(at(day, time)); }
};
