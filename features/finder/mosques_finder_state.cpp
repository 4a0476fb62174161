/*
 * Runs a paged search for places, lists the results and offers directions or a map for them. The
 * places live in the list of PlacesStore, which the map screen reads too; handleResponse changes
 * that list and redraw copies it into the row model, so a row number is also an index there. First
 * pages, next pages and retries all go through fetchPage, which waits for the answer and hands it
 * to handleResponse. The token and the flag left by one answer decide what the next request asks
 * for and whether its places replace the list or extend it.
 */
#include "mosques_finder_state.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/app_routes.h"
#include "core/network_guard.h"
#include "core/progress_hud.h"
#include "core/screen_result.h"
#include "services/compass_service.h"
#include "services/fir_analytics.h"

#include <QTimer>

int PlacesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlacesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return row.name;
    case VicinityRole:
        return row.vicinity;
    case DistanceRole:
        return row.distance;
    case BearingRole:
        return row.bearing;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlacesListModel::roleNames() const
{
    return {{NameRole, "name"}, {VicinityRole, "vicinity"}, {DistanceRole, "distance"}, {BearingRole, "bearing"}};
}

void PlacesListModel::reload()
{
    // Distance and bearing are worked out here and stored in the rows, so they follow the user's
    // position only as far as reload is called again.
    const QString distanceType = PlacesStore::distanceType();
    QList<Row> rows;
    rows.reserve(PlacesStore::places().size());
    for (const QVariantMap &place : PlacesStore::places()) {
        const auto [lat, lng] = PlacesStore::placeLocation(place);
        // Plain text: a name is never read as markup.
        rows.append({place.value(QStringLiteral("name")).toString(), place.value(QStringLiteral("vicinity")).toString(),
                     PlacesStore::distanceText(place, distanceType), PlacesStore::bearingTo(lat, lng)});
    }
    const qsizetype old = m_rows.size();
    // With 20 rows shown and 40 places now, rows 20 to 39 are announced as inserted and 0 to 19 as
    // changed. An equal count announces just the change; a shorter list, or one that starts from
    // nothing, takes the reset below.
    if (old > 0 && rows.size() >= old) {
        // A next page only adds rows: the delegates of the rows shown stay.
        const qsizetype count = rows.size();
        if (count > old)
            beginInsertRows({}, int(old), int(count) - 1);
        // The rows are swapped between the begin and end calls because Qt expects the row count to
        // change only there.
        m_rows = std::move(rows);
        if (count > old)
            endInsertRows();
        emit dataChanged(index(0), index(int(old) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

MosquesFinderState::MosquesFinderState(QObject *parent) : QObject(parent)
{
    // The shared list may still hold places from before, and these are shown until the first
    // answer comes.
    m_rows.reload();
}

MosquesFinderState::~MosquesFinderState()
{
    // An answer that arrives after the screen has closed returns early without touching the
    // progress display, so it is taken down here.
    ProgressHud::dismiss();
}

double MosquesFinderState::offsetFor(double magneticHeading)
{
    // Both branches are the same rotation, kept between −180 and 180 for headings from 0 to 360:
    // 90 gives −90, 180 gives −180 and 270 gives 90.
    return magneticHeading > 180 ? 360 - magneticHeading : -magneticHeading;
}

void MosquesFinderState::start()
{
    LocationService::instance().startUpdating(); // not awaited; failures are ignored
    FirAnalytics::logEvent(QStringLiteral("finder_list_page_visit"));
    // A zero timer lets the event loop run first, and with this as its context it does not fire
    // once the object is gone.
    QTimer::singleShot(0, this, &MosquesFinderState::search);
}

void MosquesFinderState::search()
{
    m_lastWasNext = false;
    fetchPage(PlacesStore::searchUrl());
}

void MosquesFinderState::loadMore()
{
    if (m_loading || !m_morePages)
        return; // one request per token
    m_lastWasNext = true;
    fetchPage(PlacesStore::nextPageUrl(m_token));
}

void MosquesFinderState::retry()
{
    // Only a transport failure sets m_unreachable, so after an unreadable body a retry does
    // nothing.
    if (m_loading || !m_unreachable)
        return;
    // Asked anew: the position or the addresses may have changed meanwhile.
    if (m_lastWasNext)
        fetchPage(PlacesStore::nextPageUrl(m_token));
    else
        search();
}

QString MosquesFinderState::failure() const
{
    return m_unreachable ? L10n::instance().tr(QStringLiteral("No Internet Connection")) : QString();
}

// The address is taken by value because the coroutine outlives the call, and a reference to the
// caller's temporary would dangle after the wait.
QCoro::Task<void> MosquesFinderState::fetchPage(QUrl url)
{
    QPointer<MosquesFinderState> self(this);
    m_unreachable = false;
    // Set before the wait, so loadMore and retry turn away taps until the answer is here.
    m_loading = true;
    emit changed();
    ProgressHud::show(m_screen);
    const PlacesStore::Fetched fetched = co_await PlacesStore::fetchDetailed(std::move(url));
    if (!self || !m_screen)
        co_return; // the screen has closed
    // Cleared before the answer is handled, because the changed signal sent from there also tells
    // the view that loading is over.
    m_loading = false;
    handleResponse(fetched);
}

void MosquesFinderState::handleResponse(const PlacesStore::Fetched &fetched)
{
    // This exit leaves the list, the token and m_morePages alone, so a retry can ask for the same
    // page again.
    if (fetched.outcome == PlacesStore::Outcome::TransportFailure) {
        ProgressHud::dismiss();
        NetworkGuard::showNoInternet(m_screen);
        m_unreachable = true; // the page stays with the reason and a retry
        redraw();
        return;
    }
    if (fetched.outcome == PlacesStore::Outcome::BadBody) {
        ProgressHud::showError(m_screen);
        redraw();
        return;
    }
    const QVariantMap &response = fetched.value;
    // The flag still describes the previous answer here: false means no further page was
    // announced, so the list starts over, and true means these places are added. It therefore has
    // to be read before the token below updates it.
    if (!m_morePages)
        PlacesStore::places().clear();
    if (response.value(QStringLiteral("results")).toList().isEmpty()) {
        const L10n &l10n = L10n::instance();
        emit alertRequested(QStringLiteral("Sumavel"), l10n.tr(QStringLiteral("no_mosque_record")),
                            l10n.tr(QStringLiteral("Ok")));
        m_mapButton = false;
        ProgressHud::dismiss();
    }
    const QVariant token = response.value(QStringLiteral("next_page_token"));
    // The presence of the key decides, not its content.
    if (!response.contains(QStringLiteral("next_page_token"))) {
        m_token.clear();
        m_morePages = false;
    } else {
        m_token = token.toString();
        m_morePages = true;
    }
    PlacesStore::ingest(response);
    // Subscribed once, after the first readable answer; the kept pointer stops later pages from
    // adding a second subscription.
    if (!m_compass) {
        m_compass = CompassService::instance().events(this, [this](const CompassEvent &event) {
            const double offset = offsetFor(event.magneticHeading);
            // A repeated heading is dropped, so the arrows are not bound anew for the same angle.
            if (offset == m_headingOffset)
                return;
            m_headingOffset = offset;
            emit headingOffsetChanged();
        });
    }
    if (!PlacesStore::places().isEmpty())
        m_footer = true;
    // Comes after the flags and the token are set, so one changed signal covers them all.
    redraw();
    ProgressHud::dismiss();
}

void MosquesFinderState::redraw()
{
    m_rows.reload();
    emit changed();
}

void MosquesFinderState::selectRow(int row)
{
    // The row is checked against the shared list, which may have changed since the rows were
    // copied.
    if (row < 0 || row >= PlacesStore::places().size())
        return;
    const L10n &l10n = L10n::instance();
    emit directionsRequested(row, l10n.tr(QStringLiteral("open_direction_in")),
                             {l10n.tr(QStringLiteral("Apple Map")), l10n.tr(QStringLiteral("Google Map"))},
                             l10n.tr(QStringLiteral("cancel")));
}

void MosquesFinderState::openDirections(int row, int application)
{
    const QList<QVariantMap> &places = PlacesStore::places();
    if (row < 0 || row >= places.size())
        return;
    PlacesStore::openDirections(places[row], application == 0 ? PlacesStore::appleMapsBase()
                                                              : PlacesStore::googleMapsBase());
}

void MosquesFinderState::openMap()
{
    if (PlacesStore::places().isEmpty())
        return;
    ProgressHud::dismiss();
    FirAnalytics::logEvent(QStringLiteral("finder_map_page_visit"));
    // The argument 1 asks for the map of every place, which reads the same shared list.
    QObject *opened = AppRoutes::instance().open(m_screen, AppRoute::map, true, 1);
    auto *result = qobject_cast<ScreenResult *>(opened);
    if (!result)
        return;
    QPointer<MosquesFinderState> self(this);
    connect(result, &ScreenResult::completed, this, [self] {
        if (self)
            self->mapClosed();
    });
}

void MosquesFinderState::mapClosed()
{
    if (!m_screen)
        return;
    // The reappearance step: the visit again, and a new search when the
    // list was emptied meanwhile.
    FirAnalytics::logEvent(QStringLiteral("finder_list_page_visit"));
    if (PlacesStore::places().isEmpty())
        search();
    // Also runs right after a new search has begun: the emptied list then shows at once, without
    // waiting for the answer.
    redraw();
}
