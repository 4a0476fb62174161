/*
 * Decides which feature tiles are offered, publishes them to QML and opens the screen behind a
 * tapped one. Everything is keyed by a tile's position in fullTiles: the model holds only these
 * numbers, and icon, title and route are looked up when needed. Tiles are filtered at construction
 * and again when the remote config counter changes while the screen is visible; a language or
 * theme change reads the same tiles again. A tap raises the busy flag, and awaitClose lowers it
 * once the opened screen has completed; the mosque finder tile alone gives the flag back before it
 * opens.
 */
#include "more_options_state.h"

#include "core/app_image.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "core/quran_ai_switch.h"
#include "core/remote_config_service.h"
#include "core/screen_result.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_auth.h"
#include "platform/cloud/cloud_documents.h"
#include "services/fir_analytics.h"

using namespace Qt::StringLiterals;

int GridTilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_indices.size());
}

QVariant GridTilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_indices.size())
        return {};
    // Row and tile number part ways once a tile is removed: without tile 5, row 5 holds tile 6.
    const int tile = m_indices[index.row()];
    switch (role) {
    case IndexRole:
        return tile;
    case IconRole:
        return MoreOptionsState::iconOf(tile);
    case TitleRole:
        // Translated on each read and never stored, so a model reset is enough to show a new
        // language.
        return L10n::instance().tr(MoreOptionsState::fullTiles()[tile].titleKey);
    default:
        return {};
    }
}

QHash<int, QByteArray> GridTilesModel::roleNames() const
{
    // A delegate has to pass "tileIndex" to tap, not its row, because tap counts in the full list.
    return {{IndexRole, "tileIndex"}, {IconRole, "icon"}, {TitleRole, "title"}};
}

void GridTilesModel::setTiles(const QList<int> &indices)
{
    // The reset happens even when the numbers are the same. redraw depends on this: it makes the
    // views ask for every icon and title again.
    beginResetModel();
    m_indices = indices;
    endResetModel();
}

GridGeometry GridGeometry::forWidth(double width, bool pad, bool urdu)
{
    GridGeometry g;
    g.columns = pad ? 4 : 3;
    const int c = g.columns;
    // For a width of 380 and three columns the share is (380 − 80) / 3 = 100, the tile 99 and the
    // cell 145 high, or 155 for Urdu.
    g.share = (width - 40.0 * (c - 1)) / c;
    g.tile = g.share - 1;
    g.cellHeight = g.share + (urdu ? 55 : 45);
    // The width cancels out: the gap is 21.5 for three columns and 28 for four, whatever the
    // screen. At 380 it is (340 − 297) / 2.
    g.gap = c > 1 ? (width - 40 - c * g.tile) / (c - 1) : 0;
    return g;
}

const QList<GridTile> &MoreOptionsState::fullTiles()
{
    // The order is a contract. kProfile, kMosquesFinder, the numbers removed in visibleIndices and
    // the animation rule in tap all mean positions here, so a new tile in the middle shifts them.
    // kTileCount must equal the length, since tap and visibleIndices count up to it without
    // looking at the list.
    static const QList<GridTile> tiles = {
        {u"prayer_timings"_s, u"bold_prayer_timings"_s, u"prayer_timings"_s, AppRoute::prayerTimings},
        {u"monthly_prayer"_s, u"bold_monthly_prayer"_s, u"monthly_prayer"_s, AppRoute::monthlyPrayerTimings},
        {u"qibla_compass"_s, u"bold_qibla_compass"_s, u"qibla_compass"_s, AppRoute::qibla},
        {u"ramadan_timings"_s, u"bold_ramadan_timings"_s, u"ramadan_timings"_s, AppRoute::ramadanTimings},
        {u"profile"_s, u"bold_profile"_s, u"profile"_s, AppRoute::profile},
        {u"quran_ai"_s, u"quran_ai"_s, u"Quran AI"_s, AppRoute::quranAI},
        {u"ramadan_wishes"_s, u"bold_ramadan_wishes"_s, u"ramadan_wishes"_s, AppRoute::ramadanWishes},
        {u"quran"_s, u"bold_quran"_s, u"quran"_s, AppRoute::quran},
        {u"islamic_calendar"_s, u"bold_islamic_calendar"_s, u"islamic_calendar"_s, AppRoute::islamicCalendar},
        {u"99names_allah"_s, u"bold_99names_allah"_s, u"names_of_allah"_s, AppRoute::namesOfAllah},
        {u"mosques_finder"_s, u"bold_mosques_finder"_s, u"mosques_finder"_s, AppRoute::mosquesFinder},
        {u"dua"_s, u"bold_dua"_s, u"duas"_s, AppRoute::dua},
        {u"kalimas"_s, u"bold_kalimas"_s, u"kalimas"_s, AppRoute::kalimas},
        {u"tasbih"_s, u"bold_tasbih"_s, u"tasbih"_s, AppRoute::tasbih},
        {u"zakat"_s, u"bold_zakat"_s, u"zakat_calculator"_s, AppRoute::zakat},
        {u"alarm"_s, u"bold_alarm"_s, u"alarm"_s, AppRoute::alarm},
        {u"islamic_education"_s, u"bold_islamic_education"_s, u"Islamic Education"_s, AppRoute::education},
        {u"book_library"_s, u"bold_book_library"_s, u"Book Library"_s, AppRoute::book},
        {u"ramdan_countdown"_s, u"bold_ramdan_countdown"_s, u"ramadan_countdown"_s, AppRoute::ramadanCountdown},
        {u"info_dark"_s, u"bold_info_dark"_s, u"info"_s, AppRoute::info},
        {u"DX"_s, u"DX"_s, u"Live Cricket Score"_s, AppRoute::dorvexa},
    };
    return tiles;
}

QList<int> MoreOptionsState::visibleIndices()
{
    const Prefs &prefs = Prefs::instance();
    // A missing key reads as an empty string, which is neither "Yes" nor "No", so the tile stays
    // until its switch is really set.
    auto text = [&prefs](const char *key) { return prefs.getString(QString::fromLatin1(key)).value_or(QString()); };
    QList<int> indices;
    for (int i = 0; i < kTileCount; ++i)
        indices.append(i);
    // Removed in this order, each by its own rule.
    if (text("ios_dorvexa_enabled") == u"No")
        indices.removeOne(20);
    // removeOne looks for the value and not the position, so 17 still means the book library after
    // 20 has gone.
    if (text("ios_disabled_booksLib") == u"Yes")
        indices.removeOne(17);
    if (QuranAISwitch::isDisabled())
        indices.removeOne(5);
    // This switch ignores case, so "yes" hides the tile too; the other two text switches must
    // match exactly.
    if (text("android_disabled_islamicEducation").toUpper() == u"YES")
        indices.removeOne(16);
    return indices;
}

QString MoreOptionsState::iconOf(int index)
{
    // The index is not checked here: it must be a valid position in fullTiles.
    const GridTile &tile = fullTiles()[index];
    return Prefs::instance().isDefaultTheme() ? tile.icon : tile.boldIcon;
}

MoreOptionsState::MoreOptionsState(QObject *parent) : QObject(parent)
{
    // Filled before the first read, so the grid does not wait for a config change to have tiles.
    applyRemoteConfig();
    connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, this, [this] {
        if (m_screen && m_screen->isVisible())
            applyRemoteConfig();
    });
    connect(&L10n::instance(), &L10n::languageChanged, this, &MoreOptionsState::redraw);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &MoreOptionsState::redraw);
}

void MoreOptionsState::applyRemoteConfig()
{
    m_tiles.setTiles(visibleIndices());
    emit redrawn();
}

void MoreOptionsState::redraw()
{
    // Unlike applyRemoteConfig this does not filter again: a tile on show stays, whatever the
    // switches say by now.
    m_tiles.setTiles(m_tiles.indices()); // titles and icons are read again
    emit redrawn();
}

void MoreOptionsState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QVariantMap MoreOptionsState::geometry(double width, bool pad, const QString &language)
{
    const GridGeometry g = GridGeometry::forWidth(width, pad, language == u"ur");
    return {{u"columns"_s, g.columns}, {u"tile"_s, g.tile}, {u"cellHeight"_s, g.cellHeight}, {u"gap"_s, g.gap}};
}

QObject *MoreOptionsState::open(AppRoute route, bool animated, const QVariant &args)
{
    // Sent before AppRoutes is asked, so a listener knows the route and its argument first.
    emit opening(int(route), args);
    return AppRoutes::instance().open(m_screen, route, animated, args);
}

void MoreOptionsState::awaitClose(QObject *opened)
{
    auto *result = qobject_cast<ScreenResult *>(opened);
    // A null or foreign object casts to null and will never report completion, and a finished
    // result will not report it again. In both cases the flag has to come down now, or the grid
    // would ignore further taps.
    if (!result || result->done()) {
        setBusy(false);
        redraw();
        return;
    }
    // The connection ends after one completion, and with this as its context it also ends when the
    // state is destroyed.
    connect(result, &ScreenResult::completed, this, [this] {
        setBusy(false);
        redraw();
    }, Qt::SingleShotConnection);
}

void MoreOptionsState::tap(int index)
{
    if (m_busy)
        return;
    setBusy(true);
    if (index < 0 || index >= kTileCount) {
        setBusy(false);
        return;
    }
    if (index == kProfile) {
        // The returned task is dropped, which does not stop the coroutine. It keeps the busy flag
        // raised while it waits and hands it to awaitClose with the screen it opens.
        openProfile();
        return;
    }
    if (index == kMosquesFinder) {
        // Lowered before the screen opens and without awaitClose, so the return from the finder
        // does not redraw the grid.
        setBusy(false);
        open(AppRoute::mosquesFinder, false);
        return;
    }
    // Only tile 1, the monthly timings, opens without animation.
    awaitClose(open(fullTiles()[index].route, index != 1));
}

void MoreOptionsState::openInfo()
{
    awaitClose(open(AppRoute::info, true));
}

QCoro::Task<void> MoreOptionsState::openProfile()
{
    QPointer<MoreOptionsState> self(this);
    // Anything but a stored true leads to the sign-in screen.
    if (Prefs::instance().getBool(u"User_Is_login"_s) != true) {
        FirAnalytics::logEvent(u"Login_page_visit"_s);
        awaitClose(open(AppRoute::login, true,
                                              QVariantMap{{u"isFromProfile"_s, true}}));
        co_return;
    }
    std::optional<CloudUser> user;
    // If the cloud is not ready the user stays empty, and the flow falls through to the plain
    // profile screen.
    if (Cloud::isReady() && Cloud::auth())
        user = Cloud::auth()->currentUser();
    // Users without the password provider skip this step even if their e-mail is not verified.
    if (user && user->providerIds.contains(u"password"_s) && !user->emailVerified) {
        QString fullName;
        if (CloudDocuments *documents = Cloud::documents()) {
            const CloudDocumentResult read = co_await documents->get(u"users/"_s + user->uid);
            // A failed read or a missing document does not stop the flow; the verification screen
            // just gets an empty name.
            if (read.ok() && read.document.exists) {
                const QVariant first = read.document.data.value(u"user_first_name"_s);
                const QVariant last = read.document.data.value(u"user_last_name"_s);
                auto textOf = [](const QVariant &v) {
                    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
                };
                // Trimming removes the joining space when one part is absent: "Ali" without a last
                // name gives "Ali", and two absent parts give an empty string.
                fullName = (textOf(first) + u' ' + textOf(last)).trimmed();
            }
        }
        // The order of the test matters: m_screen belongs to this object, so it may be read only
        // once self is known to be alive.
        if (!self || !m_screen)
            co_return; // the grid went while the document was read
        FirAnalytics::logEvent(u"Email_verification_page_visit"_s);
        awaitClose(open(AppRoute::emailVerification, true,
                                              QVariantMap{{u"userEmail"_s, user->email},
                                                          {u"fullName"_s, fullName},
                                                          {u"defaultUserName"_s, QString()},
                                                          {u"isLinkingAnonymous"_s, false}}));
        co_return;
    }
    awaitClose(open(AppRoute::profile, true));
}
