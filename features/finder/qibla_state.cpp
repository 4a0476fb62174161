/*
 * Drives the compass screen: start leads to permissionStep, which, once access is granted,
 * subscribes to positions and headings. Positions go to manageCurrentLocation and headings to
 * manageHeading; both rewrite the displayed fields and emit changed(). The coroutines can outlast
 * this object or its screen, so after a wait they test a QPointer to themselves, and then shown(),
 * before touching members. The screen property must be set by the time permissionStep runs, or no
 * updates begin.
 */
#include "qibla_state.h"

#include "finder_geocoder.h"
#include "qibla_math.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "features/tools/tools_alert.h"
#include "platform/location_provider.h"
#include "services/compass_service.h"
#include "services/fir_analytics.h"

#include <QTimer>
#include <numbers>

using namespace Qt::StringLiterals;

QiblaState::QiblaState(QObject *parent)
    : QObject(parent), m_label(u"Qibla Angle:"_s), m_value(u"0"_s), m_distance(u"-"_s)
{
}

QiblaState::~QiblaState()
{
    Prefs::instance().setBool(u"IsQuibla"_s, false);
    // If access was never granted, the connection is empty and this does nothing; m_compass is
    // then still null.
    disconnect(m_locationListener);
    if (m_compass)
        m_compass->cancel();
}

void QiblaState::start()
{
    LocationService::instance().startUpdating(); // not awaited; failures are ignored
    Prefs::instance().setBool(u"IsQuibla"_s, true);
    FirAnalytics::logEvent(u"quibla_page_visit"_s);
    m_deviceAngle = L10n::instance().tr(u"your_device_angle_to_qibla"_s) + u": 0\u00B0"_s;
    emit changed();
    // With this object as context, the call is dropped if the object is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, [this] { permissionStep(); });
}

QCoro::Task<void> QiblaState::permissionStep()
{
    QPointer<QiblaState> self(this);
    LocationProvider &location = LocationProvider::instance();
    LocationPermission permission = location.checkPermission();
    // Only Denied leads to a request; other values are judged as they are.
    if (permission == LocationPermission::Denied)
        permission = co_await location.requestPermission();
    // self has to be tested first, because shown() reads a member.
    if (!self || !shown())
        co_return;
    if (permission != LocationPermission::Always && permission != LocationPermission::WhileInUse) {
        showPermissionAlert();
        co_return;
    }
    // The flag is set before the next wait, so a second run arriving meanwhile stops here and
    // cannot subscribe twice.
    if (m_live)
        co_return;
    m_live = true;
    emit changed();
    co_await LocationService::instance().startUpdating();
    if (!self || !shown())
        co_return;
    // The listener only hears later changes, so the current position is handled once by hand.
    manageCurrentLocation();
    m_locationListener = connect(&LocationService::locationChanged(), &CounterNotifier::changed, this,
                                 [this] { manageCurrentLocation(); });
    m_compass = CompassService::instance().events(this, [this](const CompassEvent &event) {
        if (shown())
            manageHeading(event.trueHeading, event.magneticHeading);
    });
}

QCoro::Task<void> QiblaState::showPermissionAlert()
{
    QPointer<QiblaState> self(this);
    const L10n &l10n = L10n::instance();
    // The alert's texts are made before the wait (not inside the awaited call).
    const QStringList buttons{l10n.tr(u"Ok"_s), u"Cancel"_s};
    const QString title = u"Sumavel"_s;
    const QString message =
        l10n.tr(u"We need access to your location for qibla compass. Please enable location permissions in Settings."_s);
    const int answer = co_await showToolsAlert(m_screen, buttons, title, 1, message);
    // The answer is the index into buttons: 0 is Ok, 1 is Cancel. Opening the settings uses no
    // member, so only Cancel needs the object and its screen to be alive.
    if (answer == 0) {
        LocationProvider::instance().openAppSettings();
    } else if (answer == 1 && self && shown()) {
        Navigator::instance().closeScreen(m_screen);
    }
}

QCoro::Task<void> QiblaState::manageCurrentLocation()
{
    if (!shown())
        co_return;
    QPointer<QiblaState> self(this);
    // Numbers each update, so that a slow address lookup cannot overwrite a newer one: if position
    // 1 is answered after position 2 has begun, 1 no longer equals m_positionGeneration and the
    // answer is dropped.
    const quint64 generation = ++m_positionGeneration;
    const GeoPosition at = LocationService::instance().deviceLocation();
    m_bearing = LocationService::qiblaBearing(at.latitude, at.longitude);
    m_label = L10n::instance().tr(u"qibla_angle"_s) + u": "_s;
    m_value = QiblaMath::qiblaAngleText(m_bearing);
    emit changed();
    // The needle and dial depend on the bearing too, so the last heading is replayed; before the
    // first sample they stay unset and read as 0.
    if (m_heading)
        manageHeading(m_heading->first, m_heading->second);
    // The distance depends on the position only: shown at once, with a
    // neutral placeholder for the place's name until the geocoder answers.
    const double distance = LocationService::distanceToKaaba(at.latitude, at.longitude);
    m_distance = QiblaMath::distanceText(LocationService::pendingPlaceText(), distance);
    emit changed();
    const std::optional<QString> address = co_await FinderGeocoder::address(at.latitude, at.longitude);
    // Only the newest position's address is shown, and only while the screen is.
    if (!self || !shown() || generation != m_positionGeneration)
        co_return;
    m_distance = QiblaMath::distanceText(
        address && !address->isEmpty() ? *address : LocationService::positionLabel(at.latitude, at.longitude),
        distance);
    emit changed();
}

void QiblaState::manageHeading(double trueHeading, double magneticHeading)
{
    // Kept so that a later position update can recompute the angles without waiting for the
    // compass.
    m_heading = std::pair(trueHeading, magneticHeading);
    const GeoPosition at = LocationService::instance().deviceLocation();
    const double bearing = LocationService::qiblaBearing(at.latitude, at.longitude);
    m_label = L10n::instance().tr(u"qibla_angle"_s) + u": "_s;
    m_value = QiblaMath::qiblaAngleText(bearing);
    const QString angle = QiblaMath::deviceAngleDegree(trueHeading, magneticHeading, bearing);
    constexpr double toRadians = std::numbers::pi / 180;
    // Uses the bearing stored by manageCurrentLocation, while the texts above use the one just
    // computed. Bearing 120° and heading 90° put the needle at 30°, in radians; results are not
    // wrapped and may be negative. The dial follows the magnetic heading even when a true one
    // exists.
    m_needle = m_bearing - QiblaMath::headingOf(trueHeading, magneticHeading) * toRadians;
    m_dial = m_bearing - magneticHeading * toRadians;
    m_deviceAngle = L10n::instance().tr(u"your_device_angle_to_qibla"_s) + u": "_s + angle;
    emit changed();
}
