/*
 * Prepares a fixed surrounding for the app: a set clock, a London location, canned answers from
 * the host and a local server in place of the outside services. LondonDevice supplies time and
 * place; ExploreWorld adds the server, the address overrides and the state of an app past its
 * introduction. The network check is process-wide, so the destructor resets it.
 */
#include "explore_world.h"

#include "app/app_root.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "platform/address_settings.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

LondonDevice::LondonDevice()
    : clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30), QTimeZone("Europe/London")))
{
    host.answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    host.answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    // Ignores the coordinates: every position resolves to London.
    location.geocoder = [](double, double) {
        FakeLocationProvider::GeocodeAnswer answer;
        answer.marks = {Placemark{u"London"_s, u"United Kingdom"_s, u"GB"_s}};
        return answer;
    };
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5074,-0.1278"_s);
}

ExploreWorld::ExploreWorld()
    : server(FixtureServer::defaultRoot())
{
    host.answer(u"sumavel/widgets"_s, u"savePrayerTimes"_s, true);
    host.answer(u"sumavel/device_info"_s, u"region"_s, QVariantMap{{u"code"_s, u"GB"_s}});
    host.answer(u"sumavel/device_info"_s, u"calendar"_s, QVariantMap{{u"calendar"_s, u"gregorian"_s}});
    location.lastKnown = GeoPosition{51.5, -0.12};
    m_ready = server.listen();
    // Without a server the addresses, the network check and the preferences stay untouched, and
    // m_ready remains false.
    if (!m_ready)
        return;
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), server.baseUrl());
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), server.baseUrl());
    // Reports a connection at all times, so the result does not depend on the machine's own
    // network.
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
    Prefs::instance().setIntroShown();
    AppRoot::instance().setHomeShown(true);
}

ExploreWorld::~ExploreWorld()
{
    NetworkGuard::dismiss();
    NetworkGuard::setCheck({});
}
