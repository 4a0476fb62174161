#pragma once

#include "core/counter_notifier.h"
#include "tasbih_model.h"

#include <QList>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

class CloudListenerHandle;
struct CloudQueryResult;

// The user's tasbih counters. The list lives in the preference store
// (Tasbihs_Local_Encoded) so it works without an account; in an account
// session it is mirrored to the cloud collection tasbih_data, merged with the
// cloud copy at the start of a sync and then follows the cloud live.
class TasbihManager : public QObject
{
    Q_OBJECT
public:
    static TasbihManager &shared();
    static TasbihManager &instance() { return shared(); }

    // The list in order; screens may change a model in place before calling
    // updateTasbih.
    QList<TasbihModel> &tasbihs() { return m_tasbihs; }

    QCoro::Task<void> startSync();
    QCoro::Task<bool> addTasbih(TasbihModel model);
    void updateTasbih(TasbihModel model);
    QCoro::Task<bool> deleteTasbih(int index);

    // Raised after every change of the list or of its sync state.
    CounterNotifier dataUpdated;

    static constexpr auto kCollection = "tasbih_data";

    // Drops the in-memory state and reads the preference store again, as a
    // new launch would (tests).
    void reload();

signals:
    void firstResultReported();

private:
    TasbihManager();
    void loadLocal();
    bool importLegacy();
    void save();
    void sort();
    void keepBackupOnce(const QString &raw);
    QList<TasbihModel> defaultPair(const QString &uid) const;
    QCoro::Task<void> mergeWithCloud(QString uid);
    QCoro::Task<void> startListener(QString uid);
    void onSnapshot(const QString &uid, const CloudQueryResult &result);
    void createCloudDefaults(const QString &uid);
    void stopListener();
    void reportFirstResult();
    void onSignInStateChanged();
    static bool inAccountSession();

    QList<TasbihModel> m_tasbihs;
    std::unique_ptr<CloudListenerHandle> m_listener;
    bool m_firstSnapshot = true;
    bool m_firstPending = false;
};
