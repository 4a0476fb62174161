/*
 * Deletes one account's data from the cloud: the owned documents of three collections, the
 * messages under each deleted room, the profile photo and last the user's own document. The steps
 * run one after another. A query or delete that fails is logged and counted while the rest goes
 * on, and the sum of the failures is the result.
 */
#include "account_data_removal.h"
#include "base/log_categories.h"

#include "account_support.h"

#include "platform/cloud/cloud.h"

#include <QDebug>

namespace {
const QStringList kOwnerFields = {QStringLiteral("userID"), QStringLiteral("sender_uuid")};

// Deletes the documents of a collection that name uid in one of the owner
// fields; the paths of the deleted documents are added to removed.
QCoro::Task<int> removeOwned(QString collection, QString uid, QStringList *removed)
{
    int failures = 0;
    for (const QString &field : kOwnerFields) {
        CloudDocuments *documents = Cloud::documents();
        // Without the document service no field can be searched, so this adds one failure and ends
        // the collection.
        if (!documents)
            co_return failures + 1;
        CloudQuery query;
        query.collection = collection;
        query.equals.append({field, uid});
        const CloudQueryResult found = co_await documents->query(query);
        if (!found.ok()) {
            qCWarning(lcCloud).noquote() << "AccountDataRemoval: cannot list" << collection << found.error;
            ++failures;
            continue;
        }
        for (const CloudDocumentSnapshot &doc : found.snapshot.documents) {
            // A document naming uid in both fields can turn up in both queries; one already
            // deleted is passed over.
            if (removed->contains(doc.path))
                continue;
            CloudDocuments *store = Cloud::documents();
            // Starts as a failure, so a missing service takes the same path as a failed delete.
            QString error = QStringLiteral("unavailable");
            if (store)
                error = co_await store->remove(doc.path);
            if (!error.isEmpty()) {
                qCWarning(lcCloud).noquote() << "AccountDataRemoval: cannot delete" << doc.path << error;
                ++failures;
            } else {
                removed->append(doc.path);
            }
        }
    }
    co_return failures;
}
} // namespace

namespace AccountDataRemoval {

QString photoPath(const QString &uid) { return QStringLiteral("user_profiles/") + uid + QStringLiteral(".jpg"); }

QCoro::Task<int> removeAll(QString uid)
{
    int failures = 0;
    QStringList removed;
    failures += co_await removeOwned(QStringLiteral("tasbih_data"), uid, &removed);
    failures += co_await removeOwned(QStringLiteral("quran_favorites"), uid, &removed);
    // The assistant's rooms, each with its messages.
    QStringList rooms;
    failures += co_await removeOwned(QStringLiteral("chatroomTest"), uid, &rooms);
    // Firestore keeps the subcollections of a deleted document, so messages can still be listed
    // under a room already gone. Their paths go to removed, not to rooms, which this loop is
    // walking.
    for (const QString &room : rooms)
        failures += co_await removeOwned(room + QStringLiteral("/messages"), uid, &removed);

    if (CloudFiles *files = Cloud::files()) {
        const QString error = co_await files->remove(photoPath(uid));
        // An account that has no photo does not count as a failure.
        if (!error.isEmpty() && error != QLatin1String("object-not-found")) {
            qCWarning(lcCloud).noquote() << QStringLiteral("Error deleting profile photo: ") + error;
            ++failures;
        }
    }
    if (CloudDocuments *documents = Cloud::documents()) {
        const QString error = co_await documents->remove(AccountSupport::userPath(uid));
        if (!error.isEmpty()) {
            qCWarning(lcCloud).noquote() << QStringLiteral("Error deleting Firestore document: ") + error;
            ++failures;
        }
    }
    co_return failures;
}

} // namespace AccountDataRemoval
