#include "tasbih_manager.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "user_session.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace {
const QString kLocalKey = QStringLiteral("Tasbihs_Local_Encoded");
const QString kBackupKey = QStringLiteral("Tasbihs_Local_Encoded_Backup");
const QString kInitializedKey = QStringLiteral("isTasbihInitialized");
const QString kLegacyKey = QStringLiteral("ArrayTashbih");

QString documentPath(const QString &id) { return QLatin1String(TasbihManager::kCollection) + QLatin1Char('/') + id; }

bool isInitialized() { return Prefs::instance().getBool(kInitializedKey).value_or(false); }
void setInitialized() { Prefs::instance().setBool(kInitializedKey, true); }

QVariantMap fieldsOf(const TasbihModel &model) { return CloudValue::toFields(model.toDictionary()); }

QList<TasbihModel> parseDocuments(const CloudQueryResult &result)
{
    QList<TasbihModel> list;
    for (const CloudDocumentSnapshot &doc : result.snapshot.documents) {
        if (auto model = TasbihModel::fromDictionary(doc.data))
            list.append(*model);
    }
    return list;
}

// Legacy entries: a JSON array text, or a list of texts each one JSON object.
std::optional<QList<QVariantMap>> readLegacyEntries()
{
    const QVariant stored = Prefs::instance().value(kLegacyKey);
    QList<QVariantMap> entries;
    if (stored.metaType().id() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (!doc.isArray())
            return std::nullopt;
        for (const QJsonValue &value : doc.array()) {
            if (!value.isObject())
                return std::nullopt;
            entries.append(value.toObject().toVariantMap());
        }
    } else if (stored.metaType().id() == QMetaType::QStringList) {
        for (const QString &text : stored.toStringList()) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (!doc.isObject())
                return std::nullopt;
            entries.append(doc.object().toVariantMap());
        }
    } else {
        return std::nullopt;
    }
    return entries;
}
} // namespace

TasbihManager &TasbihManager::shared()
{
    static TasbihManager manager;
    return manager;
}

TasbihManager::TasbihManager()
{
    loadLocal();
    connect(&CloudEvents::instance(), &CloudEvents::signInStateChanged, this, &TasbihManager::onSignInStateChanged);
}

void TasbihManager::reload()
{
    stopListener();
    m_tasbihs.clear();
    m_firstSnapshot = true;
    loadLocal();
}

bool TasbihManager::inAccountSession() { return Cloud::isReady() && UserSession::checkIsUserLogin(); }

void TasbihManager::keepBackupOnce(const QString &raw)
{
    if (!Prefs::instance().contains(kBackupKey))
        Prefs::instance().setString(kBackupKey, raw);
}

void TasbihManager::loadLocal()
{
    const QVariant stored = Prefs::instance().value(kLocalKey);
    if (stored.metaType().id() == QMetaType::QString) {
        const QString raw = stored.toString();
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
        if (doc.isArray()) {
            QList<TasbihModel> good;
            int bad = 0;
            const QJsonArray array = doc.array();
            for (int i = 0; i < array.size(); ++i) {
                const auto model = TasbihModel::fromCompleteDictionary(array.at(i).toObject().toVariantMap());
                if (model && array.at(i).isObject()) {
                    good.append(*model);
                } else {
                    ++bad;
                    qCWarning(lcTools).noquote() << "TasbihManager: skipped a damaged counter at" << i;
                }
            }
            if (bad > 0)
                keepBackupOnce(raw);
            if (bad == 0 || !good.isEmpty()) {
                m_tasbihs = good;
                save();
                return;
            }
        } else {
            qCWarning(lcTools).noquote() << "TasbihManager: stored list unreadable";
            keepBackupOnce(raw);
        }
    } else if (stored.isValid()) {
        qCWarning(lcTools).noquote() << "TasbihManager: stored list of another kind";
    }
    importLegacy();
}

bool TasbihManager::importLegacy()
{
    const std::optional<QList<QVariantMap>> entries = readLegacyEntries();
    if (!entries || entries->isEmpty())
        return false;
    const QString uid = Cloud::currentUid();
    QList<TasbihModel> list;
    for (int i = 0; i < entries->size(); ++i) {
        const QVariantMap &entry = entries->at(i);
        TasbihModel model;
        model.id = TasbihModel::newIdentifier();
        model.userID = uid;
        model.title = TasbihModel::textOf(entry.value(QStringLiteral("TasbihTitle"))).value_or(QStringLiteral("Tasbih"));
        model.target = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihTarget"))).value_or(33));
        model.currentCount = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihCount"))).value_or(0));
        model.round = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihRound"))).value_or(1));
        model.type = TasbihModel::textOf(entry.value(QStringLiteral("TashbihType"))).value_or(QStringLiteral("Tasbih"));
        model.typeIndex = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("kkTashbihTypeIndex"))).value_or(0));
        model.lastRecited =
            TasbihModel::textOf(entry.value(QStringLiteral("TasbihLastRecited"))).value_or(QStringLiteral("Never"));
        model.createdAt = double(i);
        model.normalize();
        list.append(model);
    }
    m_tasbihs = list;
    setInitialized();
    save();
    Prefs::instance().remove(kLegacyKey);
    return true;
}

void TasbihManager::save()
{
    QVariantList list;
    for (const TasbihModel &model : std::as_const(m_tasbihs))
        list.append(QVariant::fromValue(model.toDictionary()));
    Prefs::instance().setString(kLocalKey, QString::fromUtf8(OrderedJson::write(list)));
}

void TasbihManager::sort()
{
    std::stable_sort(m_tasbihs.begin(), m_tasbihs.end(),
                     [](const TasbihModel &a, const TasbihModel &b) { return a.createdAt < b.createdAt; });
}

QList<TasbihModel> TasbihManager::defaultPair(const QString &uid) const
{
    return {TasbihModel::create(QStringLiteral("Kalima e Shahadat"), 33, uid, 0, 1, QStringLiteral("Tasbih"), 0,
                                QStringLiteral("Never"), 0.0),
            TasbihModel::create(QStringLiteral("Ar Rahman"), 33, uid, 0, 1, QStringLiteral("Tasbih"), 0,
                                QStringLiteral("Never"), 1.0)};
}

QCoro::Task<void> TasbihManager::startSync()
{
    const QString uid = Cloud::currentUid();
    loadLocal();
    if (!uid.isEmpty() && UserSession::checkIsUserLogin()) {
        co_await mergeWithCloud(uid);
        co_await startListener(uid);
        co_return;
    }
    stopListener();
    if (m_tasbihs.isEmpty() && !isInitialized()) {
        m_tasbihs = defaultPair(QString());
        setInitialized();
        save();
    }
}

QCoro::Task<void> TasbihManager::mergeWithCloud(QString uid)
{
    QPointer<TasbihManager> self(this);
    const CloudQuery query{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}};
    const CloudQueryResult fetched = co_await Cloud::documents()->query(query);
    if (!self)
        co_return;
    QList<TasbihModel> cloud;
    if (fetched.ok())
        cloud = parseDocuments(fetched);
    else
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: sync fetch error ") + fetched.error;

    // Each cloud model pairs with one local model at most: by id first (the
    // same counter, synced before), then what is left by title and type (the
    // same counter made on each device before it was synced).
    const QList<TasbihModel> locals = m_tasbihs;
    QList<qsizetype> pairOf(locals.size(), -1);
    QList<bool> matched(cloud.size(), false);
    for (qsizetype l = 0; l < locals.size(); ++l) {
        for (qsizetype i = 0; i < cloud.size() && pairOf[l] < 0; ++i) {
            if (!matched[i] && cloud[i].id == locals[l].id) {
                pairOf[l] = i;
                matched[i] = true;
            }
        }
    }
    for (qsizetype l = 0; l < locals.size(); ++l) {
        for (qsizetype i = 0; i < cloud.size() && pairOf[l] < 0; ++i) {
            if (!matched[i] && cloud[i].title == locals[l].title && cloud[i].type == locals[l].type) {
                pairOf[l] = i;
                matched[i] = true;
            }
        }
    }

    QList<TasbihModel> merged = cloud;
    QList<TasbihModel> upload;
    for (qsizetype l = 0; l < locals.size(); ++l) {
        TasbihModel local = locals[l];
        local.userID = uid;
        const qsizetype found = pairOf[l];
        if (found < 0) {
            merged.append(local);
            upload.append(local);
            continue;
        }
        if (local.progress() > merged[found].progress()) {
            // The further local counter takes the place of the cloud one in
            // its document. Written under its own id, a counter paired by
            // title would leave the cloud's document beside it, and every
            // device of the account would list the counter twice.
            local.id = merged[found].id;
            merged[found] = local;
            upload.append(local);
        }
    }
    m_tasbihs = merged;
    sort();
    save();
    if (!upload.isEmpty()) {
        QList<CloudWrite> writes;
        for (const TasbihModel &model : std::as_const(upload))
            writes.append(CloudWrite{CloudWrite::Set, documentPath(model.id), fieldsOf(model)});
        const QString error = co_await Cloud::documents()->commit(writes);
        if (!error.isEmpty())
            qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: upload not committed: ") + error;
    } else {
        for (TasbihModel &model : m_tasbihs)
            model.normalize();
        save();
    }
}

QCoro::Task<void> TasbihManager::startListener(QString uid)
{
    stopListener();
    m_firstSnapshot = true;
    m_firstPending = true;
    QPointer<TasbihManager> self(this);
    m_listener = Cloud::documents()->listen(
        CloudQuery{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}},
        [self, uid](const CloudQueryResult &result) {
            if (self)
                self->onSnapshot(uid, result);
        });
    if (m_firstPending)
        co_await qCoro(this, &TasbihManager::firstResultReported);
}

void TasbihManager::reportFirstResult()
{
    m_firstPending = false;
    emit firstResultReported();
}

void TasbihManager::onSnapshot(const QString &uid, const CloudQueryResult &result)
{
    if (!result.ok()) {
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: Firestore listener error: ") + result.error;
        m_firstSnapshot = false;
        reportFirstResult();
        return;
    }
    const CloudQuerySnapshot &snapshot = result.snapshot;
    if (m_firstSnapshot) {
        if (!snapshot.hasPendingWrites) {
            const QList<TasbihModel> parsed = parseDocuments(result);
            if (!parsed.isEmpty() || !snapshot.isFromCache) {
                m_tasbihs = parsed;
                sort();
                save();
            }
        }
        m_firstSnapshot = false;
        reportFirstResult();
        dataUpdated.bump();
        return;
    }
    if (snapshot.hasPendingWrites)
        return;
    const QList<TasbihModel> parsed = parseDocuments(result);
    if (parsed.isEmpty() && !snapshot.isFromCache && m_tasbihs.isEmpty() && !isInitialized()) {
        createCloudDefaults(uid);
        return;
    }
    m_tasbihs = parsed;
    sort();
    save();
    for (TasbihModel &model : m_tasbihs)
        model.normalize();
    save();
    dataUpdated.bump();
}

void TasbihManager::createCloudDefaults(const QString &uid)
{
    m_tasbihs = defaultPair(uid);
    setInitialized();
    save();
    QList<CloudWrite> writes;
    for (const TasbihModel &model : std::as_const(m_tasbihs))
        writes.append(CloudWrite{CloudWrite::Set, documentPath(model.id), fieldsOf(model)});
    if (CloudDocuments *documents = Cloud::documents())
        documents->commit(writes);
    reportFirstResult();
}

void TasbihManager::stopListener() { m_listener.reset(); }

void TasbihManager::onSignInStateChanged()
{
    if (!Cloud::currentUid().isEmpty() && UserSession::checkIsUserLogin()) {
        [](QPointer<TasbihManager> self) -> QCoro::Task<void> {
            co_await self->startSync();
            if (self)
                self->dataUpdated.bump();
        }(this);
        return;
    }
    stopListener();
    dataUpdated.bump();
}

QCoro::Task<bool> TasbihManager::addTasbih(TasbihModel model)
{
    const auto same = [&](const TasbihModel &m) { return m.id == model.id; };
    if (std::none_of(m_tasbihs.begin(), m_tasbihs.end(), same))
        m_tasbihs.append(model);
    setInitialized();
    save();
    dataUpdated.bump();
    if (!inAccountSession()) {
        dataUpdated.bump();
        co_return true;
    }
    model.userID = Cloud::currentUid();
    for (TasbihModel &m : m_tasbihs) {
        if (m.id == model.id)
            m.userID = model.userID;
    }
    save();
    QPointer<TasbihManager> self(this);
    const QString error = co_await Cloud::documents()->set(documentPath(model.id), fieldsOf(model));
    if (self)
        dataUpdated.bump();
    co_return error.isEmpty();
}

void TasbihManager::updateTasbih(TasbihModel model)
{
    model.normalize();
    for (TasbihModel &m : m_tasbihs) {
        if (m.id == model.id) {
            m = model;
            save();
            break;
        }
    }
    if (inAccountSession())
        Cloud::documents()->merge(documentPath(model.id), fieldsOf(model));
    dataUpdated.bump();
}

QCoro::Task<bool> TasbihManager::deleteTasbih(int index)
{
    if (index < 0 || index >= m_tasbihs.size())
        co_return false;
    const TasbihModel removed = m_tasbihs.takeAt(index);
    setInitialized();
    save();
    dataUpdated.bump();
    if (!inAccountSession()) {
        dataUpdated.bump();
        co_return true;
    }
    QPointer<TasbihManager> self(this);
    const QString error = co_await Cloud::documents()->remove(documentPath(removed.id));
    if (self)
        dataUpdated.bump();
    co_return error.isEmpty();
}
