/*
 * Holds the dashboard's changing data: the next prayer and its countdown, the Ramadan countdown,
 * place name and Qibla, pop-ups, display mode and picture names. comparePrayer stores one
 * NextPrayer result; the ticks count down from it and call comparePrayer again when the date
 * changes or the time is reached, as do changed settings and a new location. start() connects the
 * listeners once and fills the first values, and setOnScreen stops and resumes both second timers
 * with the view's visibility. The coroutines check after a wait that this object still exists, and
 * the place lookups also carry a turn number, so that a late answer cannot replace a newer one.
 * Views learn of new values by signals and read them through the getters.
 */
#include "dashboard_state.h"
#include "base/log_categories.h"
#include "base/signal_wait.h"
#include "promo_image_cache.h"
#include "promo_popup_state.h"
#include "features/app_settings/app_update_manager.h"
#include "features/app_settings/rate_app_state.h"
#include "features/app_settings/theme_color_state.h"
#include "services/fir_analytics.h"
#include "core/navigation/app_routes.h"

#include "services/sync_service.h"
#include "build_settings.h"
#include "core/app_font.h"
#include "core/app_image.h"
#include "core/device.h"
#include "core/hijri_calendar.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "features/prayer/prayer_calc.h"
#include "platform/app_lifecycle.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "platform/location_provider.h"
#include "services/compass_service.h"

#include "services/widget_bridge.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtMath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// A preference that was never stored counts as automatic, so a first launch takes the path that
// asks for location access.
bool isAutoLocation()
{
    return Prefs::instance().getBool(QStringLiteral("isAutolocation")).value_or(true);
}
} // namespace

// Five rows and four counts exist from the start, so a view that reads them before the first
// calculation finds lists of the final length.
DashboardState::DashboardState(QObject *parent)
    : QObject(parent)
    , m_rowTexts(5, QStringLiteral("-"))
    , m_rowStates(5, RowState::remain)
    , m_ramadanCounts(4, QStringLiteral("00"))
{
    // Both tick on the second (see onTheSecond).
    m_prayerTimer.setSingleShot(true);
    // Single shot, because each tick works out its own delay to the next second. Not arming a
    // timer again is therefore enough to end its countdown.
    m_ramadanTimer.setSingleShot(true);
    // Coarse: the two fire in the same wake-up, a little after the second.
    m_prayerTimer.setTimerType(Qt::CoarseTimer);
    m_ramadanTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_prayerTimer, &QTimer::timeout, this, &DashboardState::tick);
    connect(&m_ramadanTimer, &QTimer::timeout, this, &DashboardState::updateRamadanTimer);
    // Repeats whatever of the cloud user set-up is still missing.
    SyncService::checkAndEnsureAuthentication();
}

// The compass handler captures this object, so its subscription is cancelled before the fields it
// writes to are gone.
DashboardState::~DashboardState()
{
    m_prayerTimer.stop();
    m_ramadanTimer.stop();
    if (m_compass)
        m_compass->cancel();
}

// A second call returns at once; otherwise each listener would be connected twice and run twice
// for every signal.
void DashboardState::start()
{
    if (m_started)
        return;
    // setOnScreen reads this flag: before the start there is no computed prayer for a tick to
    // count down to.
    m_started = true;
    // Listeners are connected with this object as context, so they go with it.
    connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, this,
            &DashboardState::startRamadanCountDown);
    connect(&LocationService::locationChanged(), &CounterNotifier::changed, this,
            &DashboardState::onLocationChanged);
    // Access may have been granted in the system settings while the app was away.
    // recheckAuthorization returns early when access is already held.
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, [this] { recheckAuthorization(); });
    connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, &DashboardState::comparePrayer);
    connect(&L10n::instance(), &L10n::languageChanged, this, &DashboardState::languageChanged);
    connect(&Prefs::instance(), &Prefs::themeColorChanged, this, &DashboardState::themeChanged);
    // The pictures depend on the theme as well as their tint: pictureFor chooses bold forms
    // outside the default theme.
    connect(&Prefs::instance(), &Prefs::themeColorChanged, this, &DashboardState::artChanged);
    comparePrayer();
    startRamadanCountDown();
    // This fills the Qibla fields without a signal. It comes before updateLocationLabel, whose
    // placeChanged then announces the label and the Qibla together.
    showKnownQibla();
    updateLocationLabel();
    // After the Ramadan countdown's listener: the campaign image and the card.
    connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, this,
            &DashboardState::onConfigRefreshed);
    PromoImageCache::prefetch();
    loadWishes();
    showOfferAndAnnouncementPopup();
}

// The pop-ups go through a zero timer, so they run from the event loop after the caller has
// finished loading the view. Repeated calls do not start the state again, but each one queues
// another round of pop-ups.
void DashboardState::viewLoaded()
{
    start();
    QTimer::singleShot(0, this, &DashboardState::viewDidLoadPopups);
}

void DashboardState::setScreen(QQuickItem *screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    if (screen && !m_hadScreen)
        PrayerBanners::precacheAll(screen); // once, with the first view
    // Stays true once a screen has been set. mounted() needs this to tell a view that has gone
    // from one that was never there.
    m_hadScreen = m_hadScreen || screen;
    emit screenChanged();
}

// Waits for the banners of the present time before opening the timings. The view can disappear
// during that wait, so the object is tested first, since the other two tests read its members, and
// then the screen and its window.
QCoro::Task<void> DashboardState::openPrayerTimingsWhenReady()
{
    QPointer<DashboardState> self(this);
    co_await PrayerBanners::precacheForNow(m_screen);
    if (self && m_screen && mounted())
        AppRoutes::instance().open(m_screen, AppRoute::prayerTimings);
}

// A state that never had a screen counts as mounted, so it can work without a view. Once it had
// one, the screen must still exist and be in a window.
bool DashboardState::mounted() const
{
    if (!m_hadScreen)
        return true;
    return m_screen && m_screen->window();
}

namespace {
// The location alert is asked for once per launch: not again when the
// dashboard is made anew (after a change of language, say).
bool g_locationAskedThisLaunch = false;
} // namespace

void DashboardState::_forgetLocationAsked()
{
    g_locationAskedThisLaunch = false;
}

// Runs the location step to its end before offering the theme sheet. With a manual place both
// location branches are passed over and the theme sheet follows directly.
QCoro::Task<void> DashboardState::askLocationThenTheme()
{
    QPointer<DashboardState> self(this);
    // A manual place needs no access to the device's position.
    if (!g_locationAskedThisLaunch && isAutoLocation()) {
        // Set before the wait, so a second call made while the permission request is still open
        // takes the other branch and does not ask again.
        g_locationAskedThisLaunch = true;
        co_await handleAuthorizationStatus();
        // One sheet at a time: the theme sheet waits for the alert to close.
        while (self && m_locationAlertShown) {
            // The signal is sent when the alert opens as well as when it closes, so the loop tests
            // the flag again after each wakening.
            SignalWait<> closed(this, &DashboardState::locationAlertShownChanged, std::chrono::milliseconds(-1));
            co_await closed;
        }
    } else if (isAutoLocation()) {
        // Asked before in this launch: granted access is taken up again,
        // without a second alert.
        const LocationPermission permission = LocationProvider::instance().checkPermission();
        if (permission == LocationPermission::Always || permission == LocationPermission::WhileInUse)
            co_await onAuthorized();
    }
    if (self && m_screen && mounted())
        ThemeColorSheet::instance().showThemePopupIfNeeded(m_screen);
}

// Started from the event loop, by which time the view may have gone, hence the first test.
void DashboardState::viewDidLoadPopups()
{
    if (!mounted())
        return;
    // With this flag set, the marketing, update and rating pop-ups are left out and only the
    // location and theme steps run. showOfferAndAnnouncementPopup hides the offer card for the
    // same flag.
    if (Prefs::instance().getBool(QStringLiteral("ReStartRoot")).value_or(false)) {
        askLocationThenTheme();
        return;
    }
    // Each step starts as soon as the previous call returns; none waits for
    // a pop-up to close.
    showMarketingPopupIfNeeded();
    AppUpdateManager::checkUpdateIfNeeded(m_screen);
    RateAppState::showRateAppPopUpIfNeeded(m_screen);
    // Tested again because the three calls above run other code before control comes back here.
    if (mounted())
        askLocationThenTheme();
}

// Gives "#" and two lower-case hex digits for each channel, without alpha; pure red becomes
// "#ff0000". The conversion to RGB comes first because a colour may be held in another model such
// as HSV, and the zero padding keeps the length at seven characters.
QString DashboardState::hexString(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(int(rgb.redF() * 255), 2, 16, QLatin1Char('0'))
        .arg(int(rgb.greenF() * 255), 2, 16, QLatin1Char('0'))
        .arg(int(rgb.blueF() * 255), 2, 16, QLatin1Char('0'));
}

bool DashboardState::showMarketingPopupIfNeeded()
{
    const auto configuration = marketingPopupConfiguration();
    return configuration && PromoPopupState::showPromoPopup(m_screen, *configuration);
}

// Builds the campaign pop-up from stored preferences, or returns nothing when a text is missing,
// the link was already followed, or this app opening is not one of those chosen by the frequency.
std::optional<PromoPopupConfiguration> DashboardState::marketingPopupConfiguration()
{
    const Prefs &prefs = Prefs::instance();
    const auto text = [&prefs](const char *key) {
        return prefs.getString(QString::fromLatin1(key)).value_or(QString());
    };
    const QString title = text("popup_title");
    const QString buttonText = text("popup_buttonText");
    // The button colour must be present for the campaign to count, but its value is not used: the
    // button is given the theme colour below.
    if (title.isEmpty() || buttonText.isEmpty() || text("popup_buttonColor").isEmpty())
        return std::nullopt;
    const QString link = text("popup_appURL");
    // marketingPopupButtonTap stores the link it opened, so a followed campaign stays away until
    // its link changes. A campaign without a link is not held back by this test.
    if (!link.isEmpty() && link == text("MarketingPopupLastClickedCampaignUrl"))
        return std::nullopt;
    bool ok = false;
    int frequency = text("popup_frequency").trimmed().toInt(&ok);
    // A missing or unreadable frequency becomes 3. A readable 0 or negative number is kept and
    // switches the pop-up off below.
    if (!ok)
        frequency = 3;
    const int count = prefs.getInt(QStringLiteral("App_Open_Count")).value_or(0);
    // With frequency 3 the pop-up comes at counts 0, 3, 6 and so on; count 7 leaves remainder 1
    // and gives nothing. The test for zero stands before the remainder, so there is no division by
    // zero.
    if (frequency <= 0 || count < 0 || count % frequency != 0)
        return std::nullopt;
    PromoPopupConfiguration configuration;
    configuration.title = title;
    configuration.imageURL = text("popup_imageURL");
    configuration.appURL = link;
    configuration.buttonText = buttonText;
    configuration.buttonColorHex = hexString(Prefs::instance().themeColor());
    // The link is captured by value because the handler is called after this function and its
    // local strings are gone.
    configuration.onTap = [link] { marketingPopupButtonTap(link); };
    return configuration;
}

// A web link is opened, remembered and logged. For an empty link, another scheme or a missing
// host, only the other event is logged and nothing is stored, so such a campaign is not marked as
// followed.
void DashboardState::marketingPopupButtonTap(const QString &link)
{
    // Only web links are campaigns; anything else counts as unreadable.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (link.isEmpty() || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        FirAnalytics::logEvent(QStringLiteral("new_feature_popup_clicked"));
        return;
    }
    ExternalLinks::instance().openUrl(url);
    Prefs::instance().setString(QStringLiteral("MarketingPopupLastClickedCampaignUrl"), link);
    FirAnalytics::logEvent(QStringLiteral("marketing_popup_clicked"));
}

// Decides afresh whether the offer card is visible and signals only a change. Unlike the marketing
// pop-up there is no default frequency: unreadable text means no card.
void DashboardState::showOfferAndAnnouncementPopup()
{
    const Prefs &prefs = Prefs::instance();
    const QString frequencyText = prefs.getString(QStringLiteral("offer_frequency")).value_or(QString());
    bool ok = false;
    const int frequency = frequencyText.trimmed().toInt(&ok);
    const int count = prefs.getInt(QStringLiteral("App_Open_Count")).value_or(0);
    // With frequency 4, count 8 shows the card and count 9 does not. The test that frequency is
    // above 0 must stay before the remainder. A title has to be stored, and a missing popup_Type
    // counts as "1", which hides the card.
    const bool shown = frequencyText != QLatin1String("0") && ok && frequency > 0 && count % frequency == 0
        && prefs.contains(QStringLiteral("premium_offer_title"))
        && !prefs.getBool(QStringLiteral("ReStartRoot")).value_or(false)
        && prefs.getString(QStringLiteral("popup_Type")).value_or(QStringLiteral("1")) != QLatin1String("1");
    if (shown == m_offerShown)
        return;
    m_offerShown = shown;
    emit offerChanged();
}

// showOfferAndAnnouncementPopup stays silent when the visibility is unchanged, so the signal is
// sent here in any case to have the texts read again.
void DashboardState::onConfigRefreshed()
{
    PromoImageCache::prefetch();
    showOfferAndAnnouncementPopup();
    emit offerChanged(); // the card's texts may be new
}

void DashboardState::offerButton()
{
    closeOffer();
}

void DashboardState::closeOffer()
{
    if (!m_offerShown)
        return;
    m_offerShown = false;
    emit offerChanged();
}

// The three offer texts are read from the preferences on each call, with no copy kept here.
// offerChanged is what tells a view to fetch them again.
QString DashboardState::offerTitle() const
{
    return Prefs::instance().getString(QStringLiteral("premium_offer_title")).value_or(QString());
}

QString DashboardState::offerSubtitle() const
{
    return Prefs::instance().getString(QStringLiteral("premium_offer_subtitle")).value_or(QString());
}

QString DashboardState::offerDescription() const
{
    return Prefs::instance().getString(QStringLiteral("premium_offer_description")).value_or(QString());
}

// ---- next prayer and countdown ----------------------------------------

const QStringList &DashboardState::sixNames()
{
    static const QStringList names{QStringLiteral("Fajr"), QStringLiteral("Sunrise"), QStringLiteral("Dhuhr"),
                                   QStringLiteral("Asr"),  QStringLiteral("Maghrib"), QStringLiteral("Isha")};
    return names;
}

// Takes a new reading of the day and replaces all that was derived from the former one. It runs at
// the start, after changed settings or location, and from the ticks, so it must leave the
// countdown timer armed.
void DashboardState::comparePrayer()
{
    // One reading of the clock serves the whole calculation. Separate readings could fall on
    // either side of a second or of midnight and disagree with each other.
    const QDateTime now = Clock::instance().now();
    m_prayerTimer.stop();
    // The ticks compare their date with this one to notice midnight, and remainingTimeForNextDay
    // also compares hour and minute.
    m_computedAt = now;
    m_next = NextPrayer::at(now);
    m_nextDay = m_next.afterIsha();
    m_times = m_next.dayTimes24();
    // Removing entry 4 turns a list of seven into six, in the order of sixNames. The size test
    // leaves a shorter or empty list as it is.
    if (m_times.size() > 4)
        m_times.removeAt(4); // Sunset: the dashboard shows Maghrib in its place
    m_nextName = m_next.name();
    // After Isha the 12-hour formats show tomorrow's Fajr as the engine gives it.
    const int format = m_next.timeFormat();
    m_nextTime = m_nextDay && (format == 1 || format == 2) ? m_next.time24() : m_next.timeText();
    dataUpdateForHome1(m_next);
    // The countdown is there from the first frame, not only from the first tick.
    updateCountdown(now);
    onTheSecond(m_prayerTimer);
    // Sent last, when rows, dates, art name and countdown belong to the same calculation.
    emit prayerChanged();
}

// Copies the day's texts, dates and row states out of the calculation. It sends no signal itself;
// comparePrayer does that once everything is set.
void DashboardState::dataUpdateForHome1(const NextPrayer &next)
{
    const QStringList &formatted = next.dayTexts();
    // The five rows take entries 0, 2, 3, 5 and 6. Entry 1 becomes the sunrise text, entry 4 is
    // left out, and the sunset text is the same as the fourth row's, entry 5. With fewer than
    // seven texts the former ones stay.
    if (formatted.size() >= 7) {
        m_rowTexts = {formatted[0], formatted[2], formatted[3], formatted[5], formatted[6]};
        m_sunrise = formatted[1];
        m_sunset = formatted[5];
    }
    const QDate day = next.day().date();
    m_dateText = fmt02(day.day()) + QLatin1Char('/') + fmt02(day.month()) + QLatin1Char('/')
                 + QString::number(day.year());
    // The user's correction is applied to the Gregorian day before the conversion. Added to the
    // Hijri day number instead, it could run past the end of a month. The month counts from 1 and
    // the list from 0, and value() gives empty text for an index outside the list.
    const HijriDate hijri = HijriDate::fromGregorian(day.addDays(PrayerSettings::hijriAdjustDay()));
    m_hijriText = QString::number(hijri.day) + QLatin1Char(' ') + PrayerCalc::hijriMonthNames().value(hijri.month - 1);

    // The next prayer's row is highlighted, the readable ones before it are
    // complete; a "-----" row is neither.
    const bool nextReadable = hhmmMinutes(next.time24()).has_value();
    // -1 equals no row number, so an unreadable time leaves no row highlighted.
    m_nextRow = nextReadable ? next.index() : -1;
    m_artName = next.name();
    m_rowStates.clear();
    // The next row is tested first and so cannot also count as complete. With index 2 and rows 0
    // and 1 passed, the result is complete, complete, next, remain, remain.
    for (int row = 0; row < 5; ++row) {
        m_rowStates << (row == m_nextRow ? RowState::next
                        : next.rowPassed(row)            ? RowState::complete
                                                         : RowState::remain);
    }
}

// Writes the countdown text and returns whether there is still something to count. False means the
// prayer's time has come; remainingTimeForNextPrayer then computes the next one.
bool DashboardState::updateCountdown(const QDateTime &now)
{
    const std::optional<qint64> left = m_next.secondsLeft(now);
    if (!left)
        return true; // an uncomputable time: the last text stays
    // After Isha the count is to tomorrow's Fajr and always takes the countdown text. Otherwise 1
    // second left still counts down, while 0 or less shows "Now" with the prayer's label.
    const bool ahead = *left > 0 || m_nextDay;
    const QString text = ahead ? PrayerCalc::countdownText(*left)
                               : L10n::instance().tr(QStringLiteral("Now")) + QLatin1Char(' ') + prayerLabel(m_nextName);
    // The signal is sent only for a new text, so repeated calls within one second do not make the
    // view draw again.
    if (text != m_countdown) {
        m_countdown = text;
        emit countdownChanged();
    }
    return ahead;
}

// Starts a countdown timer for just after the next whole second, so that
// each tick shows a new second and none is shown twice or skipped. A coarse
// timer may fire up to 5 % of its interval early or late: the 60 ms margin
// keeps it past the second.
void DashboardState::onTheSecond(QTimer &timer)
{
    if (!m_onScreen)
        return; // started again when the view is back in sight
    // The zone's offset is whole seconds: the system clock's milliseconds
    // are those of the local second, without a zone lookup each tick.
    const int ms = int(QDateTime::currentMSecsSinceEpoch() % 1000);
    // At 250 ms into a second the delay is 1000 - 250 + 60 = 810 ms, which ends 60 ms into the
    // next one. The longest delay is 1060 ms; 5 % of it is 53 ms, still less than the margin.
    timer.start(1000 - ms + 60);
}

// Out of sight both timers stop, and onTheSecond refuses to arm them, so a recalculation in the
// meantime does not start them either.
void DashboardState::setOnScreen(bool on)
{
    if (on == m_onScreen)
        return;
    // Must be set before the tick below, since onTheSecond reads it to decide whether the timer
    // may start.
    m_onScreen = on;
    emit onScreenChanged();
    if (!on) {
        m_prayerTimer.stop();
        m_ramadanTimer.stop();
        return;
    }
    // Reads and clears the flag in one step, so however many headings arrived out of sight, one
    // signal announces the latest.
    if (std::exchange(m_headingUnshown, false))
        emit headingChanged();
    if (!m_started)
        return;
    // The seconds that passed out of sight, at once.
    tick();
    // Once Ramadan has begun there is nothing left to count, so its timer is not started again.
    if (m_ramadanStart && !m_inRamadan)
        updateRamadanTimer();
}

// The timer is armed first, so the early returns in the two branches cannot end the ticking. When
// a branch calls comparePrayer, that stops and arms the same timer, and one shot stays pending.
void DashboardState::tick()
{
    onTheSecond(m_prayerTimer);
    if (m_nextDay)
        remainingTimeForNextDay();
    else
        remainingTimeForNextPrayer();
}

void DashboardState::remainingTimeForNextPrayer()
{
    const QDateTime now = Clock::instance().now();
    if (now.date() != m_computedAt.date()) {
        comparePrayer(); // the day changed under a running countdown
        return;
    }
    // True means still counting, or a time that cannot be computed; in both cases the present
    // calculation stays in use.
    if (updateCountdown(now))
        return;
    // The prayer's minute: the "Now" text stays while the next prayer is
    // computed again (it moves on once the minute is over).
    const QString nowText = m_countdown;
    comparePrayer();
    // comparePrayer has just written its own countdown text, so the saved "Now" text is put back
    // and announced again.
    m_countdown = nowText;
    emit countdownChanged();
}

void DashboardState::remainingTimeForNextDay()
{
    const QDateTime now = Clock::instance().now();
    if (m_times.isEmpty() || now.date() != m_computedAt.date()) {
        // After midnight the day's own prayers are ahead again.
        comparePrayer();
        return;
    }
    // Without a readable Fajr there are no seconds to count, and the countdown keeps its last
    // text.
    if (!m_next.secondsLeft(now)) {
        // Tomorrow's Fajr cannot be computed: look again at every new minute.
        if (now.time().minute() != m_computedAt.time().minute() || now.time().hour() != m_computedAt.time().hour())
            comparePrayer();
        return;
    }
    updateCountdown(now);
}

// Capitalises at spaces only and lowers the rest of each word: "SALAT al-fajr" becomes "Salat
// Al-fajr". Repeated spaces shrink to one, since empty parts are skipped.
QString DashboardState::swiftCapitalized(const QString &text)
{
    QStringList words;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The lower-case name is the translation key, so "Fajr" is looked up as "fajr". The "-"
// placeholder is not a key and passes through unchanged.
QString DashboardState::prayerLabel(const QString &name)
{
    if (name == QLatin1String("-"))
        return name;
    return swiftCapitalized(L10n::instance().tr(name.toLower()));
}

QString DashboardState::nextPrayerLabel() const
{
    return prayerLabel(m_nextName);
}

// Gives one picture name for each row, in the order of the row texts, so a view can pair the two
// lists by index.
QStringList DashboardState::rowStates() const
{
    QStringList out;
    for (RowState state : m_rowStates) {
        switch (state) {
        case RowState::next: out << QStringLiteral("icon_next_pray"); break;
        case RowState::remain: out << QStringLiteral("icon_remain_pray"); break;
        case RowState::complete: out << QStringLiteral("icon_complete_pray"); break;
        }
    }
    return out;
}

QStringList DashboardState::rowLabels() const
{
    QStringList out;
    for (const QString &name : PrayerCalc::prayerNames())
        out << L10n::instance().tr(name.toLower());
    return out;
}

// ---- Ramadan countdown --------------------------------------------------

std::optional<QDate> DashboardState::parseDdMmYyyy(const std::optional<QString> &text)
{
    // Returns nothing for missing text, for other than three parts between dashes, or for a part
    // that is not a whole number. Spaces around a number are accepted.
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    // Day, month and year, in that order. "31-02-2025" starts from 1 January 2025, moves one month
    // to 1 February, then 30 days to 3 March 2025.
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Calendar arithmetic: day 31 of February runs into March.
    const QDate date = QDate(values[2], 1, 1).addMonths(values[1] - 1).addDays(values[0] - 1);
    // Catches what the arithmetic cannot mend, such as year 0, which QDate does not have.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Settles the first and last moment of Ramadan, then either starts the countdown or marks Ramadan
// as running. It runs again whenever the remote configuration is refreshed.
void DashboardState::startRamadanCountDown()
{
    const QTimeZone zone = Clock::instance().timeZone();
    std::optional<QDate> startDay = parseDdMmYyyy(RamadanDates::storedText(RamadanDates::startKey()));
    std::optional<QDate> endDay = parseDdMmYyyy(RamadanDates::storedText(RamadanDates::endKey()));
    // The two dates are used only as a pair. If one is missing or unreadable the other is dropped
    // as well, so a configured start is not combined with a calendar end.
    if (!startDay || !endDay) {
        // No dates from the remote configuration: the civil Hijri
        // calendar's 1 Ramadan and 1 Shawwal, of this Hijri year while its
        // Ramadan is not over, else of the next.
        const auto [start, end] = civilRamadan(Clock::instance().now().date());
        startDay = start;
        endDay = end;
    }
    m_ramadanStart.reset();
    // The start is one second past local midnight, 00:00:01, so its date is still the start day,
    // which ramadanTitle relies on for the year.
    if (startDay)
        m_ramadanStart = QDateTime(*startDay, QTime(0, 0), zone).addSecs(1);
    const std::optional<QDateTime> end =
        endDay ? std::optional<QDateTime>(QDateTime(*endDay, QTime(0, 0), zone)) : std::nullopt;
    m_ramadanTimer.stop();
    const QDateTime now = Clock::instance().now();
    // The end is the midnight that opens the end day, so that day already lies outside: with an
    // end of 30 March, the last full day inside is 29 March.
    if (!m_ramadanStart || !end || now < *m_ramadanStart || now > *end) {
        m_inRamadan = false;
        updateRamadanTimer();
    } else {
        m_inRamadan = true;
    }
    emit ramadanChanged();
}

std::pair<QDate, QDate> DashboardState::civilRamadan(const QDate &today)
{
    // One fallback for the dashboard, the countdown screen and the timetable.
    return RamadanDates::calendarRamadan(today);
}

// Splits the time to the start into days, hours, minutes and seconds, and arms its own timer for
// as long as something is left. Without a start it does nothing.
void DashboardState::updateRamadanTimer()
{
    if (!m_ramadanStart)
        return;
    const qint64 d = Clock::instance().now().msecsTo(*m_ramadanStart);
    constexpr qint64 second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    // Each part is the whole count of its unit less what the larger unit holds. For 93,784 seconds
    // that is 1 day, 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 93,784 - 93,780 = 4 seconds.
    const qint64 days = d / day;
    const qint64 hours = d / hour - days * 24;
    const qint64 mins = d / minute - (d / hour) * 60;
    const qint64 secs = d / second - (d / minute) * 60;
    const QStringList counts{fmt02(days), fmt02(hours), fmt02(mins), fmt02(secs)};
    if (counts != m_ramadanCounts) {
        m_ramadanCounts = counts;
        // The size is worked out before the signal, so a view that reads the new digits already
        // finds a size that was measured with them.
        refitCounts();
        emit ramadanCountsChanged();
    }
    // With less than a whole second left all four parts are zero. The countdown then ends, and the
    // timer is not armed again.
    if (days <= 0 && hours <= 0 && mins <= 0 && secs <= 0) {
        m_ramadanTimer.stop();
        m_inRamadan = true;
        emit ramadanChanged();
        return;
    }
    onTheSecond(m_ramadanTimer);
}

QString DashboardState::ramadanTitle() const
{
    const std::optional<QString> stored = RamadanDates::storedText(QStringLiteral("Ramadan_Start_Date_India"));
    // Without a stored date, the year of the Ramadan counted to.
    QString year = QString::number(m_ramadanStart ? m_ramadanStart->date().year() : Clock::instance().now().date().year());
    if (stored) {
        // Only what follows the last dash is shown: "01-03-2025" has it at index 5, which leaves
        // "2025". Text without a dash is shown whole.
        const qsizetype dash = stored->lastIndexOf(QLatin1Char('-'));
        year = dash < 0 ? *stored : stored->mid(dash + 1);
    }
    return L10n::instance().tr(QStringLiteral("ramadan")) + QLatin1Char(' ') + year;
}

// ---- location and Qibla ---------------------------------------------------

void DashboardState::onLocationChanged()
{
    // The times are computed before the place is named, so they do not wait for the geocoder. The
    // Qibla follows only once access to the device's position was granted.
    comparePrayer();
    updateLocationLabel();
    if (m_accessGranted)
        manageCurrentLocation();
}

QCoro::Task<void> DashboardState::updateLocationLabel()
{
    QPointer<DashboardState> self(this);
    // Each call takes a new number and compares it after the lookup. If the location changed
    // twice, the answer for the first place finds a higher number and is dropped.
    const quint64 turn = ++m_labelTurn;
    const GeoPosition at = LocationService::instance().currentLocation();
    if (LocationService::instance().isKaabaFallback()) {
        // No position yet: the times shown are Makkah's, and say so.
        m_locationLabel = L10n::instance().tr(QStringLiteral("Makkah"));
        m_placeNamed = false;
        emit placeChanged();
        co_return;
    }
    // The position is known, and with it the times: until the geocoder
    // names it, the stored address of a manual place, else a neutral
    // placeholder (never "No Location"); a name shown before stays.
    const bool automatic = isAutoLocation();
    const QString address = automatic
        ? QString()
        : Prefs::instance().getString(QStringLiteral("ManualLocationAddress")).value_or(QString());
    if (!m_placeNamed || !address.isEmpty()) {
        m_locationLabel = address.isEmpty() ? LocationService::pendingPlaceText() : address;
        m_placeNamed = !address.isEmpty();
        emit placeChanged();
    }
    const std::optional<QString> place =
        co_await LocationService::instance().addressCityCountry(at.latitude, at.longitude);
    // This comes before the test of the object and uses only local values, so the widget receives
    // the place even if the dashboard has gone in the meantime.
    if (automatic && place)
        WidgetBridge::updateLocation(*place);
    if (!self || turn != m_labelTurn)
        co_return;
    // Three outcomes: a name replaces the label; without one, an earlier name or manual address
    // stays; and if only the placeholder was shown, the coordinates take its place.
    if (place && !place->isEmpty()) {
        m_locationLabel = *place;
        m_placeNamed = true;
    } else if (!m_placeNamed) {
        // Nothing is named there: the position itself.
        m_locationLabel = LocationService::positionLabel(at.latitude, at.longitude);
    }
    emit placeChanged();
}

QCoro::Task<void> DashboardState::handleAuthorizationStatus()
{
    QPointer<DashboardState> self(this);
    LocationProvider &provider = LocationProvider::instance();
    LocationPermission permission = provider.checkPermission();
    // Only a plain denial can still be turned by asking. Any other refusal goes directly to the
    // alert, which offers the way to the settings.
    if (permission == LocationPermission::Denied)
        permission = co_await provider.requestPermission();
    if (!self)
        co_return;
    if (permission == LocationPermission::Always || permission == LocationPermission::WhileInUse)
        co_await onAuthorized();
    else
    {
        // Set before the signals, because their receivers read it, and because
        // askLocationThenTheme tests it as soon as this coroutine returns.
        m_locationAlertShown = true;
        emit locationAlertShownChanged();
        emit locationAlertRequested();
    }
}

QCoro::Task<void> DashboardState::onAuthorized()
{
    QPointer<DashboardState> self(this);
    // Set before the wait, so a resume of the app meanwhile does not start this a second time, and
    // a location change during it already updates the Qibla.
    m_accessGranted = true;
    co_await LocationService::instance().startUpdating();
    if (!self)
        co_return;
    // Not waited for: it publishes the bearing at once and adds the name later, so the compass
    // need not wait for the geocoder.
    manageCurrentLocation();
    // This method can run more than once, and a second subscription would deliver every heading
    // twice.
    if (!m_compass) {
        m_compass = CompassService::instance().events(this, [this](const CompassEvent &event) {
            m_heading = event.heading;
            // Out of sight the arrow is not drawn: the latest heading is
            // announced once the dashboard is back (setOnScreen).
            if (m_onScreen)
                emit headingChanged();
            else
                m_headingUnshown = true;
        });
    }
    emit placeChanged();
}

namespace {
QString distanceToKaabaText(const GeoPosition &at, const QString &place)
{
    // The distance is divided by 1000 for kilometres: 4,250,500 becomes "4250.50 km". The place
    // follows on a line of its own.
    const double km = LocationService::distanceToKaaba(at.latitude, at.longitude) / 1000.0;
    return QStringLiteral("Your Distance to Kaaba ") + QString::number(km, 'f', 2) + QStringLiteral(" km \n") + place;
}
} // namespace

void DashboardState::showKnownQibla()
{
    // Access granted and a position of the device known (a fix or the last
    // one stored): the Qibla is shown from the start, not the call to
    // enable location, while the fix and the place's name are on their way.
    const LocationPermission permission = LocationProvider::instance().checkPermission();
    if (permission != LocationPermission::Always && permission != LocationPermission::WhileInUse)
        return;
    if (!LocationService::instance().liveFix() && !LocationService::_read(QStringLiteral("UserLastLocation")))
        return;
    const GeoPosition at = LocationService::instance().deviceLocation();
    m_qiblaBearing = LocationService::qiblaBearing(at.latitude, at.longitude);
    m_qiblaText = distanceToKaabaText(at, LocationService::pendingPlaceText());
}

QCoro::Task<void> DashboardState::manageCurrentLocation()
{
    QPointer<DashboardState> self(this);
    // Counted apart from m_labelTurn: the label follows currentLocation and the Qibla
    // deviceLocation, and both lookups may be under way together.
    const quint64 turn = ++m_qiblaTurn;
    const GeoPosition at = LocationService::instance().deviceLocation();
    m_qiblaBearing = LocationService::qiblaBearing(at.latitude, at.longitude);
    const auto qiblaText = [at](const QString &place) { return distanceToKaabaText(at, place); };
    // The bearing and distance depend on the position only: shown at once,
    // with a placeholder for the place's name until the geocoder answers.
    m_qiblaText = qiblaText(LocationService::pendingPlaceText());
    emit placeChanged();
    const std::optional<QString> place =
        co_await LocationService::instance().addressCityCountry(at.latitude, at.longitude);
    if (!self || turn != m_qiblaTurn)
        co_return;
    m_qiblaText = qiblaText(place && !place->isEmpty() ? *place
                                                       : LocationService::positionLabel(at.latitude, at.longitude));
    emit placeChanged();
}

// Takes up access granted outside the app. It only checks the permission and does not request it,
// so coming back to the app brings up no system prompt.
QCoro::Task<void> DashboardState::recheckAuthorization()
{
    if (m_accessGranted)
        co_return;
    QPointer<DashboardState> self(this);
    const LocationPermission permission = LocationProvider::instance().checkPermission();
    if (permission != LocationPermission::Always && permission != LocationPermission::WhileInUse)
        co_return;
    co_await onAuthorized();
    if (!self)
        co_return;
    co_await updateLocationLabel();
}

// The arrow's angle in radians: the heading comes in degrees and is converted before it is
// subtracted. A bearing of 2.0 and a heading of 90 give 2.0 - 1.571 = 0.429. The result can be
// negative, and it is 0 until the first heading arrives.
double DashboardState::qiblaAngle() const
{
    if (!m_heading)
        return 0;
    return m_qiblaBearing - *m_heading * M_PI / 180.0;
}

void DashboardState::openAppSettings() const
{
    LocationProvider::instance().openAppSettings();
}

void DashboardState::closeLocationAlert(bool openSettings)
{
    m_locationAlertShown = false;
    // askLocationThenTheme waits for this signal and goes on to the theme sheet, whichever way the
    // alert was closed.
    emit locationAlertShownChanged();
    if (openSettings)
        openAppSettings();
}

// ---- texts and pictures -------------------------------------------------------

void DashboardState::languageChanged()
{
    // No times are computed again here. The signals make views call getters such as rowLabels and
    // ramadanUnits again, which translate on each call.
    emit prayerChanged();
    emit countdownChanged();
    emit ramadanChanged();
    emit displayModeChanged();
    emit languageTextsChanged();
    emit artChanged(); // the mirrored pictures
}

namespace {
// Right to left the time is read first, then " = " and the (English) label:
// the line is set right to left (a leading right-to-left mark) with the time
// and the label isolated, so neither the Latin label nor "AM"/"PM" turns the
// line around.
QString sunLine(const QString &label, const QString &time)
{
    if (!L10n::instance().isRTL())
        return label + u" = "_s + time;
    // U+200F sets the line's direction; each U+2068 opens an isolate that the next U+2069 closes.
    // The marks must stay in pairs, or the isolation would reach into the rest of the line.
    return u"\u200F\u2068"_s + time + u"\u2069 = \u2068"_s + label + u"\u2069"_s;
}
} // namespace

QString DashboardState::sunriseLine() const
{
    return sunLine(u"Sunrise"_s, m_sunrise);
}

QString DashboardState::sunsetLine() const
{
    return sunLine(u"Sunset"_s, m_sunset);
}

QStringList DashboardState::ramadanUnits() const
{
    QStringList out;
    // The order is that of the four counts in updateRamadanTimer, so units and numbers match by
    // index. Only the first letter is raised; the rest keeps the translation's own case.
    for (const QString &key : {u"days"_s, u"hours"_s, u"mins"_s, u"secs"_s}) {
        const QString unit = L10n::instance().tr(key);
        out << unit.left(1).toUpper() + unit.mid(1);
    }
    return out;
}

// ---- the Ramadan card's counts ------------------------------------------------

DashboardState::CountFit DashboardState::countFit(const QStringList &counts, qreal area, const QSizeF &screen)
{
    const bool pad = Device::isPad(screen);
    const qreal shortest = std::min(screen.width(), screen.height());
    // The starting size: 30 on a phone, and on a tablet 257 * 0.27 = 69.39 if the shorter side is
    // at least 1000, else 257 * 0.19 = 48.83. The search may go down to half of it.
    const qreal base = pad ? 257 * (shortest >= 1000 ? 0.27 : 0.19) : 30;
    const qreal floor = pad ? base / 2 : 15;
    CountFit fit{base, pad, 0};
    qreal spare = 0;
    // Tries sizes one unit apart, the largest first, and measures the four counts with their three
    // colons. It stops at the first size that leaves 24 units free; if none does, the last size
    // tried is kept.
    for (qreal size = base; size >= floor; size -= 1) {
        const QFontMetricsF metrics(pad ? AppFont::bold(size) : AppFont::regular(size));
        qreal used = 3 * metrics.horizontalAdvance(u':');
        for (const QString &count : counts)
            used += metrics.horizontalAdvance(count);
        fit.size = size;
        spare = area - used;
        if (spare >= 24)
            break;
    }
    // A sixth of the free width: 30 left over gives 5, and a fit that met the limit of 24 gives at
    // least 4. Text wider than the area gives 0, not a negative gap.
    fit.gap = std::max<qreal>(0, spare / 6);
    return fit;
}

void DashboardState::setCountArea(double area)
{
    // qFuzzyCompare compares relative to the values and does not work against zero, which an area
    // may be; adding 1 to both sides avoids that.
    if (qFuzzyCompare(area + 1, m_countArea + 1))
        return;
    m_countArea = area;
    refitCounts();
}

// Called when the digits, the area or the view size change. Until the area is known the default
// fit stands. Most seconds change the digits but not the fit, so the signal is held back unless
// the fit differs.
void DashboardState::refitCounts()
{
    const CountFit fit = m_countArea > 0 ? countFit(m_ramadanCounts, m_countArea, m_viewSize) : CountFit{};
    if (fit == m_countFit)
        return;
    m_countFit = fit;
    emit countFitChanged();
}

QVariantMap DashboardState::countLayout() const
{
    return {{u"size"_s, m_countFit.size}, {u"bold"_s, m_countFit.bold}, {u"gap"_s, m_countFit.gap}};
}

void DashboardState::setViewSize(const QSizeF &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    // The layout is replaced before the signals go out, since headerArt, assistantArt and art read
    // their tablet flag from it.
    m_layout = metrics(size);
    refitCounts();
    emit layoutChanged();
    emit prayerChanged(); // the header picture has a tablet form
    emit artChanged();
}

QString DashboardState::headerArt() const
{
    return m_layout.value(u"isPad"_s).toBool() ? m_artName + u"Ipad"_s : m_artName;
}

QString DashboardState::assistantArt() const
{
    return m_layout.value(u"isPad"_s).toBool() ? u"QuranAiWhiteIpad"_s : u"quran_ai_dashboard"_s;
}

// ---- board layout -------------------------------------------------------------

QVariantMap DashboardState::metrics(const QSizeF &screen)
{
    const bool pad = Device::isPad(screen);
    if (!pad) {
        // Fixed positions, each counted from the top of the board. From the calendar down to the
        // pillar title the blocks lie 17 apart: the calendar ends at 361.5 + 99 = 460.5 and the
        // counts begin at 477.5. A changed height therefore means moving every later top and
        // boardH.
        return {{u"isPad"_s, false},       {u"headerImageH"_s, 280.0}, {u"locationTop"_s, 109.0},
                {u"locationH"_s, 35.0},    {u"aiTop"_s, 99.0},         {u"aiH"_s, 53.0},
                {u"aiW"_s, 50.0},          {u"prayerTop"_s, 170.0},    {u"prayerH"_s, 166.5},
                {u"calendarTop"_s, 361.5}, {u"calendarH"_s, 99.0},     {u"countTop"_s, 477.5},
                {u"countH"_s, 119.0},      {u"quranTop"_s, 613.5},     {u"cardH"_s, 132.0},
                {u"qiblaTop"_s, 762.5},    {u"tasbihTop"_s, 911.5},    {u"wuduTop"_s, 1060.5},
                {u"wuduH"_s, 69.0},        {u"pillarTitleTop"_s, 1146.5}, {u"pillarTitleH"_s, 23.5},
                {u"pillarsTop"_s, 1180.0}, {u"pillarsH"_s, 102.0},     {u"boardH"_s, 1293.0}};
    }
    // The longer side, so turning the tablet does not change the layout.
    const double L = std::max(screen.width(), screen.height());
    // Solves for the board's full height, which the blocks below use as their measure. Calendar,
    // counts, three cards and wudu block take 0.5282284 of it, leaving 0.4717716. The remainder is
    // 0.495 * L plus 493: the 332 above, five gaps of 30 and 11 at the bottom. Changing a share or
    // gap below means changing these numbers too.
    const double headerH = (0.495 * L + 493) / 0.4717716;
    // The prayer block begins at 282 and is 0.26 * L high; 50 more gives 332. With L = 1000 it
    // ends at 542 and the calendar begins at 592.
    const double calendarTop = 0.26 * L + 332;
    const double calendarH = 0.0765661 * headerH;
    const double countTop = calendarTop + calendarH + 30;
    const double countH = 0.092034 * headerH;
    const double cardH = 0.102088 * headerH;
    const double quranTop = countTop + countH + 30;
    const double qiblaTop = quranTop + cardH + 30;
    const double tasbihTop = qiblaTop + cardH + 30;
    const double wuduTop = tasbihTop + cardH + 30;
    const double wuduH = 0.0533643 * headerH;
    const double pillarTitleTop = wuduTop + wuduH + 0.025 * L;
    // The location line and the ai block both end at 237, so each top is 237 less its own height:
    // with L = 1000 the heights are 50 and 80, the tops 187 and 157. The ai block keeps the
    // phone's proportion of 50 to 53.
    return {{u"isPad"_s, true},
            {u"headerImageH"_s, 0.216551 * headerH},
            {u"locationTop"_s, 237 - 0.05 * L},
            {u"locationH"_s, 0.05 * L},
            {u"aiTop"_s, 237 - 0.08 * L},
            {u"aiH"_s, 0.08 * L},
            {u"aiW"_s, 0.08 * L * 50 / 53},
            {u"prayerTop"_s, 282.0},
            {u"prayerH"_s, 0.26 * L},
            {u"calendarTop"_s, calendarTop},
            {u"calendarH"_s, calendarH},
            {u"countTop"_s, countTop},
            {u"countH"_s, countH},
            {u"quranTop"_s, quranTop},
            {u"cardH"_s, cardH},
            {u"qiblaTop"_s, qiblaTop},
            {u"tasbihTop"_s, tasbihTop},
            {u"wuduTop"_s, wuduTop},
            {u"wuduH"_s, wuduH},
            {u"pillarTitleTop"_s, pillarTitleTop},
            {u"pillarTitleH"_s, 0.05 * L},
            {u"pillarsTop"_s, pillarTitleTop + 0.05 * L + 0.01 * L},
            {u"pillarsH"_s, 0.15 * L},
            {u"boardH"_s, headerH}};
}

// ---- display mode, wishes --------------------------------------------------

QString DashboardState::homeScreenType() const
{
    return Prefs::instance().getString(QStringLiteral("HomeScreenType")).value_or(QStringLiteral("1"));
}

void DashboardState::switchHomeScreenType(const QString &value)
{
    // Choosing the mode already in use neither writes the preference nor sends a signal. An unset
    // preference counts as "1".
    if (value == homeScreenType())
        return;
    Prefs::instance().setString(QStringLiteral("HomeScreenType"), value);
    emit displayModeChanged();
}

namespace {
// The order must match the labels in modeChoices, which are paired by index: "1" is the default
// mode, "0" the Ramadan mode. modeIcons follows the same order.
const QStringList kModes{QStringLiteral("1"), QStringLiteral("0")};
} // namespace

QVariantList DashboardState::modeChoices() const
{
    const QStringList labels{u"Default Mode"_s, u"Ramadan Mode"_s};
    QVariantList out;
    for (int i = 0; i < kModes.size(); ++i)
        out << QVariantMap{{u"value"_s, kModes.at(i)}, {u"label"_s, L10n::instance().tr(labels.at(i))}};
    return out;
}

QStringList DashboardState::modeIcons() const
{
    QStringList out;
    // Marks the choice pending in the dialog, not the stored mode, so the mark moves before
    // anything is confirmed.
    for (const QString &mode : kModes)
        out << (mode == m_modeSelection ? u"selected_icon"_s : u"unselected_icon"_s);
    return out;
}

void DashboardState::openModeDialog()
{
    // The dialog always opens on the stored mode, so a choice that was closed without confirming
    // does not come back.
    m_modeSelection = homeScreenType();
    m_modeDialogShown = true;
    emit displayModeChanged();
}

void DashboardState::selectMode(const QString &value)
{
    m_modeSelection = value;
    emit displayModeChanged();
}

void DashboardState::closeModeDialog()
{
    m_modeDialogShown = false;
    emit displayModeChanged();
}

// Closing leaves m_modeSelection as it is, so the pending choice can still be stored afterwards.
// selectMode alone changes no preference.
void DashboardState::confirmModeDialog()
{
    closeModeDialog();
    switchHomeScreenType(m_modeSelection);
}

// An invalid variant stands for no tint, which is what the default theme gets.
QVariant DashboardState::iconTint() const
{
    return Prefs::instance().isDefaultTheme() ? QVariant() : QVariant(Prefs::instance().themeColor());
}

const QStringList &DashboardState::boardPictures()
{
    // These plain names are also the keys of the map that art() returns, so a view has to ask for
    // a picture by exactly the name listed here.
    static const QStringList names{
        u"icon_quran"_s,         u"icon_dua"_s,           u"icon_tasbih"_s,          u"icon_qibla"_s,
        u"wudu"_s,               u"salah"_s,              u"faith"_s,                u"fasting"_s,
        u"charity"_s,            u"hajj"_s,               u"clock"_s,                u"icon_sunrise"_s,
        u"icon_sunset"_s,        u"icon_right"_s,         u"ramdan_karim_dashboard"_s, u"iconGrediantSquare"_s,
        u"iconGrediantCalander"_s, u"iconGrediantQibla"_s, u"iconBgTasbih"_s,         u"iconBgWudu"_s,
        u"icon_bg_square"_s};
    return names;
}

namespace {
// Pictures drawn in the theme colour in every theme: the card patterns,
// the chevron and the greeting.
bool alwaysThemed(const QString &plain)
{
    return plain.startsWith(u"iconGrediant"_s) || plain.startsWith(u"iconBg"_s) || plain == u"icon_bg_square"_s
           || plain == u"icon_right"_s || plain == u"ramdan_karim_dashboard"_s;
}

// The order of the candidates is their priority, and the fallback covers a form that the catalogue
// does not have.
QString firstInCatalogue(const QStringList &candidates, const QString &fallback)
{
    for (const QString &name : candidates) {
        if (AppImage::exists(name))
            return name;
    }
    return fallback;
}
} // namespace

// Finds the drawn form in three steps, each building on the name from the one before: mirrored,
// then bold, then tablet. A step with no matching picture leaves the name as it was.
QString DashboardState::pictureFor(const QString &plain, bool defaultTheme, bool pad, bool rtl)
{
    QString name = plain;
    if (rtl && AppImage::exists(name + u"Right"_s))
        name += u"Right"_s;
    if (!defaultTheme && !alwaysThemed(plain)) {
        // The first "Bold" form that is a template, so that it takes the
        // theme colour: "Boldwudu", "icon_tasbihBoldRight", "clock_bold",
        // "bold_quran" (the black "icon_quranBold" drawings are colour
        // pictures in the catalogue and would not take it).
        QStringList bold{u"Bold"_s + name, name + u"Bold"_s, name + u"_bold"_s};
        // "icon_tasbihRight" loses its last five letters and becomes "icon_tasbihBoldRight", tried
        // first. An unmirrored "icon_quran" loses its first five and adds "bold_quran", tried
        // last.
        if (name.endsWith(u"Right"_s))
            bold.prepend(name.chopped(5) + u"BoldRight"_s);
        else if (name.startsWith(u"icon_"_s))
            bold << u"bold_"_s + name.mid(5);
        // Filtered before the choice, since an existing picture that is not a template would
        // otherwise be taken ahead of a later one that can be tinted.
        bold.removeIf([](const QString &candidate) { return !AppImage::isTemplate(candidate); });
        name = firstInCatalogue(bold, name);
    }
    if (pad) {
        QStringList tablet{name + u"Ipad"_s, name + u"_Ipad"_s};
        // The ending is rewritten here, not extended: "clock_bold" gives "clock_Bold_Ipad", tried
        // before the two regular forms.
        if (name.endsWith(u"_bold"_s))
            tablet.prepend(name.chopped(5) + u"_Bold_Ipad"_s);
        // A template keeps a template tablet form (it is tinted).
        if (AppImage::isTemplate(name))
            tablet.removeIf([](const QString &candidate) { return !AppImage::isTemplate(candidate); });
        name = firstInCatalogue(tablet, name);
    }
    return name;
}

// Returns the theme colour, or an invalid variant for a picture shown in its own colours. Whether
// it can be tinted depends on the drawn file, but whether it is always themed is asked of the
// plain name, as the drawn one may have gained a prefix or suffix.
QVariant DashboardState::tintFor(const QString &plain, const QString &drawn, bool defaultTheme, const QColor &theme)
{
    if (!AppImage::isTemplate(drawn))
        return {};
    if (defaultTheme && !alwaysThemed(plain))
        return {};
    return QVariant(theme);
}

// Builds the whole map anew on each call from theme, layout and reading direction. A change in one
// of these must therefore send artChanged, as start, setViewSize and languageChanged arrange.
QVariantMap DashboardState::art() const
{
    const Prefs &prefs = Prefs::instance();
    const bool defaultTheme = prefs.isDefaultTheme();
    const bool pad = m_layout.value(u"isPad"_s).toBool();
    const bool rtl = L10n::instance().isRTL();
    QVariantMap out;
    for (const QString &plain : boardPictures()) {
        const QString drawn = pictureFor(plain, defaultTheme, pad, rtl);
        out.insert(plain, QVariantMap{{u"name"_s, drawn},
                                      {u"tint"_s, tintFor(plain, drawn, defaultTheme, prefs.themeColor())}});
    }
    return out;
}

QString DashboardState::assistantBarIcon() const
{
    const QString theme = Prefs::instance().themeColorName();
    // A theme without a name is treated like ThemeColor14 and gets the plain icon; the others get
    // the bold one.
    return theme == QLatin1String("ThemeColor14") || theme.isEmpty() ? u"QuranAI"_s : u"BoldQuranAI"_s;
}

// Reads the wishes from the built-in resources. If the file is missing or has no "Wishes" array,
// it logs this and returns without touching the present list or sending a signal.
void DashboardState::loadWishes()
{
    QFile file(QStringLiteral(":/assets/data/Wishes.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcUi).noquote() << "Dashboard wishes: asset missing, no wishes shown";
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue list = doc.object().value(QStringLiteral("Wishes"));
    if (!doc.isObject() || !list.isArray()) {
        qCInfo(lcUi).noquote() << "Dashboard wishes: unreadable asset, no wishes shown";
        return;
    }
    QStringList wishes;
    for (const QJsonValue &value : list.toArray()) {
        // Entries that are not strings are passed over, so one odd value does not cost the whole
        // list.
        if (value.isString())
            wishes << value.toString();
    }
    m_wishes = wishes;
    // One wish is drawn here and kept, so repeated reads of the stored text give the same one.
    m_wishText = randomWish();
    emit wishesChanged();
}

QString DashboardState::randomWish() const
{
    // An empty list has no index to draw. Otherwise bounded(n) gives 0 to n - 1, which is always a
    // position in the list.
    if (m_wishes.isEmpty())
        return {};
    return m_wishes.at(QRandomGenerator::global()->bounded(int(m_wishes.size())));
}

bool DashboardState::shareWish(const QString &text) const
{
    const QString product = L10n::instance().tr(QStringLiteral("Velquor"));
    // The shared text is the wish, a line holding a single space, the translated name, the tag and
    // finally the store link. The name is also passed to the share sheet by itself.
    const QString body = text + QStringLiteral("\n \n") + product + QStringLiteral(" \n#Velquor \n")
                         + QString::fromUtf8(BuildSettings::storeShortLink);
    return ShareSheet::instance().share(body, {}, product);
}
