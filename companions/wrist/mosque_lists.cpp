/*
 * Finds places near the phone's last position and lists them by distance. queryGooglePlaces waits
 * for a position and sends the request; a usable answer goes through fetchedData, which measures
 * and sorts the places, to setupTableView, which fills the rows. A failed request leaves the
 * previous list standing. The indicator is started just before a request and must be stopped on
 * both of these paths.
 */
#include "mosque_lists.h"
#include "base/log_categories.h"

#include "extension_delegate.h"
#include "wrist_store.h"

#include <QDebug>
#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

void MosqueRowsModel::setRows(const QList<Row> &rows)
{
    // The reset makes attached views drop their indexes and read all rows anew, so the list may
    // change only between these two calls.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MosqueRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MosqueRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == NameRole)
        return row.name;
    if (role == DistanceRole)
        return row.distance;
    return {};
}

QHash<int, QByteArray> MosqueRowsModel::roleNames() const
{
    return {{NameRole, "name"}, {DistanceRole, "distance"}};
}

MosqueLists::MosqueLists(ExtensionDelegate *delegate, WristStore *store, const QUrl &baseUrl,
                         const QString &builtInKey, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_store(store), m_baseUrl(baseUrl), m_builtInKey(builtInKey)
{
    m_retry.setInterval(500);
    // Single shot, because queryGooglePlaces starts it again itself for as long as the position is
    // missing.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { queryGooglePlaces(m_pendingType); });
}

void MosqueLists::didBecomeActive()
{
    queryGooglePlaces(QStringLiteral("mosque"));
}

void MosqueLists::didDeactivate()
{
    m_retry.stop();
}

QUrl MosqueLists::searchUrl(const QUrl &base, double latitude, double longitude, const QString &type,
                            const QString &key)
{
    QUrl url(base);
    // Drops one trailing slash so that the joined path has no double one: both "/x" and "/x/" lead
    // to "/x/maps/api/place/search/json".
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0)
                + QStringLiteral("/maps/api/place/search/json"));
    QUrlQuery query;
    // Fixed notation with six decimals keeps small values out of exponent form: 0.00001 is sent as
    // "0.000010".
    query.addQueryItem(QStringLiteral("location"),
                       QString::number(latitude, 'f', 6) + QLatin1Char(',') + QString::number(longitude, 'f', 6));
    query.addQueryItem(QStringLiteral("rankby"), QStringLiteral("distance"));
    query.addQueryItem(QStringLiteral("sensor"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("types"), type);
    // Encoded beforehand because QUrlQuery leaves a '+' as it is, and servers commonly read that
    // as a space.
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    url.setQuery(query);
    return url;
}

QString MosqueLists::distanceText(double metres, bool miles)
{
    // Infinity and NaN give an empty text instead of "inf km" or "nan km".
    if (!std::isfinite(metres))
        return QString();
    const double km = metres / 1000.0;
    char text[64];
    // For 5000 metres this is "5.00 km", or 5 * 0.621371 = 3.106855, written "3.11 mile".
    std::snprintf(text, sizeof text, "%.2f %s", miles ? km * 0.621371 : km, miles ? "mile" : "km");
    return QString::fromLatin1(text);
}

void MosqueLists::queryGooglePlaces(const QString &type)
{
    const auto &settings = m_delegate->dictGET();
    const double lat = settings ? settings->latitude : 0;
    const double lng = settings ? settings->longitude : 0;
    // Missing settings and a position of exactly 0, 0 are treated alike.
    if (lat == 0 && lng == 0) {
        // No position yet: look again in half a second (one timer, so
        // activations do not start chains of their own).
        m_pendingType = type;
        m_retry.start();
        return;
    }
    // Tested before the indicator starts, so this early return cannot leave it spinning.
    if (m_baseUrl.scheme() != QLatin1String("http") && m_baseUrl.scheme() != QLatin1String("https")) {
        qCWarning(lcWatch, "MosqueLists: the places address is not http or https, no search");
        return;
    }
    WatchActivityIndicator::startActivityIndicator(&m_indicator);
    const QString stored = m_store->text(QStringLiteral("place_api_key_ios")).value_or(QString());
    // An empty stored key counts as none, the same as an absent one.
    const QString key = stored.isEmpty() ? m_builtInKey : stored;
    QNetworkRequest request(searchUrl(m_baseUrl, lat, lng, type, key));
    // A stalled transfer is aborted by Qt and ends in the finished handler below as a cancelled
    // operation.
    request.setTransferTimeout(kRequestLimitMs);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    // Cuts off an oversized answer while it is still arriving, so it does not fill memory.
    // Aborting also triggers finished, so the clean-up stays in one place.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kAnswerLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A status code means that a server replied, even with an error status; connection
        // failures have none. The cancelled case is tested too, since an aborted reply may already
        // carry its status.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && reply->error() != QNetworkReply::OperationCanceledError;
        // One byte beyond the limit is enough to tell a full answer from one too large: 1048576
        // bytes pass, 1048577 do not.
        const QByteArray body = answered ? reply->read(kAnswerLimit + 1) : QByteArray();
        if (!answered || body.size() > kAnswerLimit) {
            // Neither the address nor its key goes to the log.
            qCWarning(lcWatch, "MosqueLists: the places search failed (%s), the list is kept",
                     body.size() > kAnswerLimit ? "answer over 1 MiB" : "no answer");
            WatchActivityIndicator::stopActivityIndicator(&m_indicator);
        } else {
            fetchedData(body);
        }
        emit requestFinished();
    });
}

// Bytes that are not a JSON object yield an empty result array, so the old list is replaced by an
// empty one.
void MosqueLists::fetchedData(const QByteArray &bytes)
{
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    const QJsonArray results = answer.value(QStringLiteral("results")).toArray();
    m_arrPlaces.clear();
    m_isNextPageAvailable = answer.contains(QStringLiteral("next_page_token"));
    const auto &settings = m_delegate->dictGET();
    // Read again here because the settings may have changed while the request was out; distances
    // start from the present position.
    const QGeoCoordinate here(settings ? settings->latitude : 0, settings ? settings->longitude : 0);
    for (const QJsonValue &value : results) {
        QVariantMap place = value.toObject().toVariantMap();
        const QJsonObject location =
            value.toObject().value(QStringLiteral("geometry")).toObject().value(QStringLiteral("location")).toObject();
        const QGeoCoordinate there(location.value(QStringLiteral("lat")).toDouble(),
                                   location.value(QStringLiteral("lng")).toDouble());
        // A place without coordinates reads as 0, 0 and one with impossible coordinates is
        // measured to that same point. distanceTo would return 0 for an invalid coordinate and put
        // it at the top of the list.
        const double metres = there.isValid() ? here.distanceTo(there) : here.distanceTo(QGeoCoordinate(0, 0));
        place.insert(QStringLiteral("distance"), QString::number(metres, 'f', 6));
        m_arrPlaces.append(place);
    }
    // Compared as numbers, since as text "1200.000000" would come before "900.000000". The stable
    // sort keeps the service's order for equal distances.
    std::stable_sort(m_arrPlaces.begin(), m_arrPlaces.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("distance")).toString().toFloat()
            < b.toMap().value(QStringLiteral("distance")).toString().toFloat();
    });
    setupTableView();
}

void MosqueLists::setupTableView()
{
    WatchActivityIndicator::stopActivityIndicator(&m_indicator);
    const auto &settings = m_delegate->dictGET();
    // The unit is chosen only here, while the stored distances stay in metres, so running this
    // step again is enough to change it.
    const bool miles = settings && settings->miles();
    QList<MosqueRowsModel::Row> rows;
    for (const QVariant &p : std::as_const(m_arrPlaces)) {
        const QVariantMap place = p.toMap();
        rows.append({place.value(QStringLiteral("name")).toString(),
                     distanceText(place.value(QStringLiteral("distance")).toString().toDouble(), miles)});
    }
    m_rows.setRows(rows);
}
