/*
 * Runs the place search page: typed text waits in a timer, then goes to PlaceSearchClient, and the
 * answer fills the model that the page lists. Choosing a row fetches its details and closes the
 * page with the result. Each request suspends a coroutine, so the state may be gone or the text
 * changed when it resumes; a shared flag and a comparison with the current text decide whether the
 * answer is still used.
 */
#include "place_search_state.h"
#include "platform/desktop/gazetteer.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "platform/app_info.h"
#include "services/maps_key_service.h"

#include <QDebug>

// --- PlacePredictionModel ---

int PlacePredictionModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent, which would be one of its rows, has none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlacePredictionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const PlacePrediction &p = m_items.at(index.row());
    switch (role) {
    case PlaceIdRole: return p.placeId;
    case MainTextRole: return p.mainText;
    case SecondaryTextRole: return p.secondaryText;
    default: return {};
    }
}

QHash<int, QByteArray> PlacePredictionModel::roleNames() const
{
    return {{PlaceIdRole, "placeId"}, {MainTextRole, "mainText"}, {SecondaryTextRole, "secondaryText"}};
}

void PlacePredictionModel::setItems(QList<PlacePrediction> items)
{
    // Compared before the new items are moved in. The reset happens even at equal size, since the
    // rows' texts may differ.
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// --- PlaceSearchState ---

PlaceSearchState::PlaceSearchState(QObject *parent)
    : QObject(parent), m_debounce(TimerSource::instance().create(this))
{
    connect(m_debounce, &PauseTimer::timeout, this, [this] { search(m_pendingText); });
}

PlaceSearchState::~PlaceSearchState()
{
    *m_alive = false;
    // With the timer stopped, no new search starts while the members are being taken down.
    m_debounce->stop();
    // What the offline search read of the gazetteer is given back with the
    // page: the dashboard needs only the nearest town.
    if (PlaceSearchClient::isOffline())
        Gazetteer::releaseSearch();
}

QString PlaceSearchState::sessionToken()
{
    // Made on first use and then kept for the page's life.
    if (m_token.isEmpty())
        m_token = PlaceSearchClient::newToken();
    return m_token;
}

void PlaceSearchState::start()
{
    if (m_started)
        return;
    m_started = true;
    initHeaders();
    // Offline, the gazetteer is readied on a worker while the page opens:
    // the first keystroke finds it loaded.
    if (PlaceSearchClient::isOffline())
        Gazetteer::prepareSearch();
}

void PlaceSearchState::initHeaders()
{
    QString error;
    const auto info = AppInfo::instance().packageInfo(&error);
    // A failure leaves the extra headers empty, and the search goes on without them.
    if (!info) {
        qCWarning(lcPlaces).noquote() << "PlaceSearch: no package information: " + error;
        return;
    }
    m_headers = {{"X-Ios-Bundle-Identifier", info->bundleId.toUtf8()}};
}

PlaceSearchClient::Session PlaceSearchState::session()
{
    // Put together anew for each request, so the key and language are read at that moment while
    // the token stays the same.
    return {MapsKeyService::apiKey(), L10n::instance().currentCode(), sessionToken(), m_headers};
}

void PlaceSearchState::textChanged(const QString &text)
{
    m_text = text;
    m_pendingText = text;
    // Each keystroke starts the wait again, so letters typed 100 ms apart lead to one search, 250
    // ms after the last.
    m_debounce->start(kDebounceMs);
}

QCoro::Task<void> PlaceSearchState::search(QString text)
{
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        m_suggestions.setItems({});
        m_error.reset();
        // Nothing is on its way any more: an earlier dropped answer must not
        // leave the progress bar on.
        m_loading = false;
        emit changed();
        co_return;
    }
    m_loading = true;
    emit changed();
    // The copy lives in the coroutine, so the flag can still be read after the page and its
    // members are gone.
    const std::shared_ptr<bool> alive = m_alive;
    const auto result = co_await PlaceSearchClient::autocomplete(query, session());
    // The flag comes first because m_text may be read only while the page exists. Trimming both
    // sides keeps the answer for "Lahore" when a space was typed meanwhile. A dropped answer
    // leaves loading on for the search that follows.
    if (!*alive || m_text.trimmed() != query)
        co_return; // the page closed or the user typed on
    m_loading = false;
    // A failure empties the list, so that showsList turns false and the message is shown instead.
    m_suggestions.setItems(result.value_or(QList<PlacePrediction>()));
    if (result)
        m_error.reset();
    else
        m_error = QStringLiteral("Can't load search results");
    emit changed();
}

void PlaceSearchState::select(int index)
{
    // The row comes from the page and may no longer exist if the list was replaced before the tap
    // arrived.
    if (index < 0 || index >= m_suggestions.count())
        return;
    fetchDetails(m_suggestions.items().at(index).placeId);
}

QCoro::Task<void> PlaceSearchState::fetchDetails(QString placeId)
{
    m_loading = true;
    emit changed();
    const std::shared_ptr<bool> alive = m_alive;
    const auto place = co_await PlaceSearchClient::details(placeId, session());
    if (!*alive)
        co_return;
    m_loading = false;
    emit changed();
    // Failed details close the page with an empty value, just as cancel does. The signal comes
    // last because its receiver may end the page, and no member is touched afterwards.
    emit closeRequested(place ? QVariant::fromValue(*place) : QVariant());
}

void PlaceSearchState::cancel()
{
    emit closeRequested(QVariant());
}
