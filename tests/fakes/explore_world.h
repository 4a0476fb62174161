#pragma once

// The worlds the screen tests run the app in. ExploreWorld, for the tests
// that walk every route: a LondonDevice whose host also answers as the
// desktop host does and whose position is known, fake links, map and web
// views, a test cloud, and the fixture server behind the places and
// assistant addresses; a returning user, past the intro, the home shell
// shown. Made per row; gone, it puts the process-wide settings back.
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/fixture_server.h"
#include "fakes/test_support.h"

// A device in London with a fresh data folder: the clock at 2026-03-05
// 15:08:30 there, the host's channels taking the widget's theme and place,
// the geocoder naming London, and London as the user's last place. For
// screen tests that need nothing more.
class LondonDevice
{
public:
    LondonDevice();
    LondonDevice(const LondonDevice &) = delete;
    LondonDevice &operator=(const LondonDevice &) = delete;

    TestDataDir data;
    FakeClock clock;
    FakeHostChannels host;
    FakeLocationProvider location;
};

class ExploreWorld : public LondonDevice
{
public:
    ExploreWorld();
    ~ExploreWorld();

    // False when the fixture server could not listen.
    bool ready() const { return m_ready; }

    FakeExternalLinks links;
    FakePlatformViews views;
    FakeWebViews web;
    TestCloud cloud;
    FixtureServer server;

private:
    bool m_ready = false;
};
