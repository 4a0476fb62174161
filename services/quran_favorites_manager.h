#pragma once

#include "base/ordered_json.h"
#include "core/counter_notifier.h"

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The Quran verses the user has marked, as keys "<chapter>-<verse>". The set
// lives in the preference store (QuranFavorites_Local_Keys); in an account
// session every mark and unmark is mirrored to the cloud collection
// quran_favorites, one document per account and verse with the id
// "<uid>_<key>", so that no account touches another's. A sync adds the
// account's cloud favourites and uploads local ones the cloud lacks. An
// unmark whose cloud delete failed is remembered and retried by the next
// sync, which does not bring that verse back.
class QuranFavoritesManager : public QObject
{
    Q_OBJECT
public:
    static QuranFavoritesManager &shared();
    static QuranFavoritesManager &instance() { return shared(); }

    bool isFavorite(const QString &chapter, int verse) const;
    void toggleFavorite(const QString &chapter, int verse);
    QStringList getAllFavorites() const { return m_keys; }

    QCoro::Task<void> sync();

    // The cloud document of a favourite.
    static OrderedJsonObject favoriteDoc(const QString &chapter, const QString &userId, int verse);
    static QString documentId(const QString &userId, const QString &key);

    // Raised after every finished sync and every sign-in event that does
    // not lead to one.
    CounterNotifier syncCompleted;

    static constexpr auto kCollection = "quran_favorites";

    // Reads the preference store again, as a new launch would (tests).
    void reload();

private:
    QuranFavoritesManager();
    void load();
    void importLegacy();
    void save() const;
    void upload(const QString &chapter, int verse);
    void removeFromCloud(const QString &key);
    void onSignInStateChanged();
    static bool inAccountSession();

    QStringList m_keys;
};
