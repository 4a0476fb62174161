#include "quran_favorites_manager.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "user_session.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <cmath>

namespace {
const QString kKeysKey = QStringLiteral("QuranFavorites_Local_Keys");
const QString kLegacyChapters = QStringLiteral("QuranChaptersWithFavorites");
const QString kLegacyPrefix = QStringLiteral("QuranFavorites_");
const QString kPendingDeletes = QStringLiteral("QuranFavorites_Pending_Deletes");

QString keyOf(const QString &chapter, int verse) { return chapter + QLatin1Char('-') + QString::number(verse); }

QString documentPath(const QString &uid, const QString &key)
{
    return QLatin1String(QuranFavoritesManager::kCollection) + QLatin1Char('/') + QuranFavoritesManager::documentId(uid, key);
}

QString textOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

bool isList(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QStringList || type == QMetaType::QVariantList;
}

QStringList pendingDeletes() { return Prefs::instance().getStringList(kPendingDeletes).value_or(QStringList()); }

void setPendingDeletes(const QStringList &keys)
{
    if (keys.isEmpty())
        Prefs::instance().remove(kPendingDeletes);
    else
        Prefs::instance().setStringList(kPendingDeletes, keys);
}
} // namespace

QuranFavoritesManager &QuranFavoritesManager::shared()
{
    static QuranFavoritesManager manager;
    return manager;
}

QuranFavoritesManager::QuranFavoritesManager()
{
    load();
    connect(&CloudEvents::instance(), &CloudEvents::signInStateChanged, this,
            &QuranFavoritesManager::onSignInStateChanged);
}

void QuranFavoritesManager::reload()
{
    m_keys.clear();
    load();
}

void QuranFavoritesManager::load()
{
    const QVariant stored = Prefs::instance().value(kKeysKey);
    if (stored.metaType().id() == QMetaType::QStringList) {
        for (const QString &key : stored.toStringList()) {
            if (!m_keys.contains(key))
                m_keys.append(key);
        }
    }
    if (m_keys.isEmpty())
        importLegacy();
}

void QuranFavoritesManager::importLegacy()
{
    Prefs &prefs = Prefs::instance();
    const QVariant chapters = prefs.value(kLegacyChapters);
    if (!isList(chapters))
        return;
    for (const QVariant &chapterValue : chapters.toList()) {
        const QString chapter = textOf(chapterValue);
        const QVariant verses = prefs.value(kLegacyPrefix + chapter);
        if (isList(verses)) {
            for (const QVariant &verseValue : verses.toList()) {
                const QString verse = textOf(verseValue);
                const QString key = verse.contains(QLatin1Char('_')) ? QString(verse).replace(QLatin1Char('_'), QLatin1Char('-'))
                                                                      : chapter + QLatin1Char('-') + verse;
                if (!m_keys.contains(key))
                    m_keys.append(key);
            }
        }
        prefs.remove(kLegacyPrefix + chapter);
    }
    prefs.remove(kLegacyChapters);
    save();
}

void QuranFavoritesManager::save() const { Prefs::instance().setStringList(kKeysKey, m_keys); }

bool QuranFavoritesManager::inAccountSession()
{
    return Cloud::isReady() && UserSession::checkIsUserLogin() && !Cloud::currentUid().isEmpty();
}

QString QuranFavoritesManager::documentId(const QString &userId, const QString &key)
{
    return userId + QLatin1Char('_') + key;
}

OrderedJsonObject QuranFavoritesManager::favoriteDoc(const QString &chapter, const QString &userId, int verse)
{
    return OrderedJsonObject{
        {QStringLiteral("id"), keyOf(chapter, verse)},
        {QStringLiteral("userID"), userId},
        {QStringLiteral("suraID"), chapter},
        {QStringLiteral("verseNumber"), verse},
        {QStringLiteral("createdAt"), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0},
    };
}

bool QuranFavoritesManager::isFavorite(const QString &chapter, int verse) const
{
    return m_keys.contains(keyOf(chapter, verse));
}

void QuranFavoritesManager::toggleFavorite(const QString &chapter, int verse)
{
    const QString key = keyOf(chapter, verse);
    if (m_keys.removeAll(key) > 0) {
        removeFromCloud(key);
    } else {
        m_keys.append(key);
        QStringList pending = pendingDeletes();
        if (pending.removeAll(key) > 0)
            setPendingDeletes(pending);
        upload(chapter, verse);
    }
    save();
}

void QuranFavoritesManager::upload(const QString &chapter, int verse)
{
    if (!inAccountSession())
        return;
    const QString uid = Cloud::currentUid();
    [](QString path, QVariantMap fields) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        if (!documents)
            co_return;
        const QString error = co_await documents->set(path, fields);
        if (!error.isEmpty())
            qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Upload Error: ") + error;
    }(documentPath(uid, keyOf(chapter, verse)), CloudValue::toFields(favoriteDoc(chapter, uid, verse)));
}

void QuranFavoritesManager::removeFromCloud(const QString &key)
{
    if (!inAccountSession())
        return;
    const QString uid = Cloud::currentUid();
    [](QString path, QString key) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        QString error = QStringLiteral("unavailable");
        if (documents)
            error = co_await documents->remove(path);
        if (error.isEmpty())
            co_return;
        // Remembered, so that the next sync deletes it and does not bring it back.
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Delete Error: ") + error;
        QStringList pending = pendingDeletes();
        if (!pending.contains(key))
            setPendingDeletes(pending << key);
    }(documentPath(uid, key), key);
}

QCoro::Task<void> QuranFavoritesManager::sync()
{
    if (!inAccountSession())
        co_return;
    const QString uid = Cloud::currentUid();
    QPointer<QuranFavoritesManager> self(this);

    // Unmarks the cloud missed.
    QStringList stillPending;
    for (const QString &key : pendingDeletes()) {
        if (m_keys.contains(key))
            continue; // marked again since
        const QString error = co_await Cloud::documents()->remove(documentPath(uid, key));
        if (!error.isEmpty())
            stillPending.append(key);
    }
    setPendingDeletes(stillPending);
    if (!self || !Cloud::isReady())
        co_return;

    const CloudQuery query{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}};
    const CloudQueryResult result = co_await Cloud::documents()->query(query);
    if (!self)
        co_return;
    if (!result.ok()) {
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Sync Error: ") + result.error;
        co_return;
    }
    QStringList remote;
    for (const CloudDocumentSnapshot &doc : result.snapshot.documents) {
        const QVariantMap &data = doc.data;
        const auto isText = [&](const char *field) {
            return data.value(QString::fromLatin1(field)).metaType().id() == QMetaType::QString;
        };
        const QVariant verse = data.value(QStringLiteral("verseNumber"));
        if (!isText("id") || !isText("userID") || !isText("suraID"))
            continue;
        qint64 number = 0;
        if (CloudValue::isInteger(verse)) {
            number = verse.toLongLong();
        } else if (CloudValue::isReal(verse) && std::isfinite(verse.toDouble())
                   && std::trunc(verse.toDouble()) == verse.toDouble() && std::fabs(verse.toDouble()) < 1e9) {
            number = qint64(verse.toDouble());
        } else {
            continue;
        }
        remote.append(data.value(QStringLiteral("suraID")).toString() + QLatin1Char('-') + QString::number(number));
    }
    const QStringList pending = pendingDeletes();
    for (const QString &key : std::as_const(remote)) {
        if (!m_keys.contains(key) && !pending.contains(key))
            m_keys.append(key);
    }
    save();
    syncCompleted.bump();
    for (const QString &key : std::as_const(m_keys)) {
        if (remote.contains(key))
            continue;
        const QStringList parts = key.split(QLatin1Char('-'));
        bool ok = false;
        const int verse = parts.size() == 2 ? parts.at(1).toInt(&ok) : 0;
        if (ok && parts.at(1) == QString::number(verse))
            upload(parts.at(0), verse);
    }
}

void QuranFavoritesManager::onSignInStateChanged()
{
    if (inAccountSession()) {
        sync();
        return;
    }
    syncCompleted.bump();
}
