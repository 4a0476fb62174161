#include "rest_cloud_documents.h"

#include "cloud_value.h"
#include "platform/http_client.h"
#include "rest_cloud_auth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace {
QString encodedPath(const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(QLatin1Char('/'));
}

// A field path segment, quoted when it is not a plain name.
QString fieldPathSegment(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// The update mask of a merge (leaf paths into nested maps) and the server
// timestamp transforms of a write.
void maskAndTransforms(const QVariantMap &data, const QString &prefix, QJsonArray *mask, QJsonArray *transforms)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QString path = prefix + fieldPathSegment(it.key());
        if (CloudValue::isServerTimestamp(it.value())) {
            transforms->append(QJsonObject{{QStringLiteral("fieldPath"), path},
                                           {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}});
        } else if (it.value().metaType().id() == QMetaType::QVariantMap && !it.value().toMap().isEmpty()) {
            maskAndTransforms(it.value().toMap(), path + QLatin1Char('.'), mask, transforms);
        } else if (mask) {
            mask->append(path);
        }
    }
}

QVariantMap withoutServerTimes(const QVariantMap &data)
{
    QVariantMap out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (CloudValue::isServerTimestamp(it.value()))
            continue;
        out.insert(it.key(), it.value().metaType().id() == QMetaType::QVariantMap ? withoutServerTimes(it.value().toMap())
                                                                                 : it.value());
    }
    return out;
}

QJsonObject fieldFilter(const QString &field, const QVariant &value)
{
    const QJsonObject fieldRef{{QStringLiteral("fieldPath"), fieldPathSegment(field)}};
    if (!value.isValid() || value.isNull())
        return {{QStringLiteral("unaryFilter"),
                 QJsonObject{{QStringLiteral("op"), QStringLiteral("IS_NULL")}, {QStringLiteral("field"), fieldRef}}}};
    return {{QStringLiteral("fieldFilter"), QJsonObject{{QStringLiteral("field"), fieldRef},
                                                        {QStringLiteral("op"), QStringLiteral("EQUAL")},
                                                        {QStringLiteral("value"), CloudValue::encode(value)}}}};
}
} // namespace

RestCloudDocuments::RestCloudDocuments(RestCloudConfig config, RestCloudAuth *auth, QObject *parent)
    : CloudDocuments(parent), m_config(std::move(config)), m_auth(auth)
{
    m_poll.setInterval(m_config.pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &CloudDocuments::documentsChanged);
    m_poll.start();
}

QString RestCloudDocuments::errorCode(int httpStatus, const QByteArray &body)
{
    if (httpStatus == 0)
        return QStringLiteral("unavailable");
    const QString status = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject()
                               .value(QStringLiteral("status")).toString();
    if (!status.isEmpty())
        return status.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    switch (httpStatus) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("already-exists");
    default: return QStringLiteral("unavailable");
    }
}

QString RestCloudDocuments::documentsRoot() const
{
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(m_config.project);
}

QString RestCloudDocuments::documentName(const QString &path) const { return documentsRoot() + QLatin1Char('/') + path; }

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> RestCloudDocuments::headers()
{
    QList<QPair<QByteArray, QByteArray>> list{{"Content-Type", "application/json"}};
    // No co_await inside ?: (g++ 12 destroys its temporaries twice).
    QString token;
    if (m_auth)
        token = co_await m_auth->idToken();
    if (!token.isEmpty())
        list.append({"Authorization", "Bearer " + token.toUtf8()});
    co_return list;
}

CloudDocumentSnapshot RestCloudDocuments::snapshotOf(const QJsonObject &document) const
{
    CloudDocumentSnapshot snapshot;
    const QString name = document.value(QStringLiteral("name")).toString();
    snapshot.path = name.mid(documentsRoot().size() + 1);
    snapshot.id = snapshot.path.section(QLatin1Char('/'), -1);
    snapshot.exists = true;
    snapshot.data = CloudValue::decodeFields(document.value(QStringLiteral("fields")).toObject());
    return snapshot;
}

QCoro::Task<CloudDocumentResult> RestCloudDocuments::get(QString path)
{
    CloudDocumentResult result;
    if (!isDocumentPath(path)) {
        result.error = QStringLiteral("invalid-argument");
        co_return result;
    }
    HttpRequest request;
    request.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + QLatin1Char('/')
                       + encodedPath(path));
    request.headers = co_await headers();
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (response.ok()) {
        result.document = snapshotOf(QJsonDocument::fromJson(response.body).object());
    } else if (response.status == 404) {
        result.document = CloudDocumentSnapshot{path, path.section(QLatin1Char('/'), -1), false, {}};
    } else {
        result.error = errorCode(response.status, response.body);
    }
    co_return result;
}

QCoro::Task<CloudQueryResult> RestCloudDocuments::query(CloudQuery request)
{
    CloudQueryResult result;
    if (!isCollectionPath(request.collection)) {
        result.error = QStringLiteral("invalid-argument");
        co_return result;
    }
    QJsonObject structured{
        {QStringLiteral("from"),
         QJsonArray{QJsonObject{{QStringLiteral("collectionId"), request.collection.section(QLatin1Char('/'), -1)}}}},
        {QStringLiteral("orderBy"),
         QJsonArray{QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("__name__")}}},
                                {QStringLiteral("direction"), QStringLiteral("ASCENDING")}}}}};
    QJsonArray filters;
    for (const auto &[field, value] : request.equals) {
        if (!isValidFieldName(field)) {
            result.error = QStringLiteral("invalid-argument");
            co_return result;
        }
        filters.append(fieldFilter(field, value));
    }
    if (filters.size() == 1)
        structured.insert(QStringLiteral("where"), filters.first());
    else if (filters.size() > 1)
        structured.insert(QStringLiteral("where"),
                          QJsonObject{{QStringLiteral("compositeFilter"),
                                       QJsonObject{{QStringLiteral("op"), QStringLiteral("AND")},
                                                   {QStringLiteral("filters"), filters}}}});
    const QString parent = request.collection.contains(QLatin1Char('/'))
                               ? QLatin1Char('/') + encodedPath(request.collection.section(QLatin1Char('/'), 0, -2))
                               : QString();
    HttpRequest http;
    http.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + parent + QStringLiteral(":runQuery"));
    http.method = "POST";
    http.headers = co_await headers();
    http.body = QJsonDocument(QJsonObject{{QStringLiteral("structuredQuery"), structured}}).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await HttpClient::instance().send(http);
    if (!response.ok()) {
        result.error = errorCode(response.status, response.body);
        co_return result;
    }
    for (const QJsonValue &entry : QJsonDocument::fromJson(response.body).array()) {
        const QJsonObject document = entry.toObject().value(QStringLiteral("document")).toObject();
        if (!document.isEmpty())
            result.snapshot.documents.append(snapshotOf(document));
    }
    co_return result;
}

QCoro::Task<QString> RestCloudDocuments::commit(QList<CloudWrite> writes)
{
    QJsonArray list;
    for (const CloudWrite &write : writes) {
        if (!isDocumentPath(write.path))
            co_return QStringLiteral("invalid-argument");
        const QString name = documentName(write.path);
        if (write.kind == CloudWrite::Delete) {
            list.append(QJsonObject{{QStringLiteral("delete"), name}});
            continue;
        }
        QJsonObject entry{{QStringLiteral("update"),
                           QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("fields"), CloudValue::encodeFields(withoutServerTimes(write.data))}}}};
        QJsonArray mask;
        QJsonArray transforms;
        const bool masked = write.kind != CloudWrite::Set;
        maskAndTransforms(write.data, QString(), masked ? &mask : nullptr, &transforms);
        if (masked)
            entry.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}});
        if (!transforms.isEmpty())
            entry.insert(QStringLiteral("updateTransforms"), transforms);
        if (write.kind == CloudWrite::Update)
            entry.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), true}});
        list.append(entry);
    }
    HttpRequest http;
    http.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + QStringLiteral(":commit"));
    http.method = "POST";
    http.headers = co_await headers();
    http.body = QJsonDocument(QJsonObject{{QStringLiteral("writes"), list}}).toJson(QJsonDocument::Compact);
    QPointer<RestCloudDocuments> self(this);
    const HttpResponse response = co_await HttpClient::instance().send(http);
    if (!response.ok()) {
        const QString error = errorCode(response.status, response.body);
        // An update of a missing document is "not-found" in every backend.
        co_return error == QLatin1String("failed-precondition") ? QStringLiteral("not-found") : error;
    }
    if (self)
        emit documentsChanged();
    co_return QString();
}
