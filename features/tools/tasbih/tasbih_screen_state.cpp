/*
 * Keeps the tasbih list in step with TasbihManager and runs the page's actions. start leads to
 * appear, which syncs first when signed in and then refreshes the rows; closing a counter or the
 * editor leads there again. Changes of the store, the login or the theme go straight to refresh,
 * which gathers requests into one rebuild. The coroutines hold a QPointer to this object and check
 * it after waiting, because the page can close meanwhile.
 */
#include "tasbih_screen_state.h"

#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "features/tools/tools_alert.h"
#include "features/tools/tools_hud.h"
#include "features/tools/tools_kit.h"
#include "features/tools/tools_routes.h"
#include "services/fir_analytics.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

int TasbihListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TasbihListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const L10n &l10n = L10n::instance();
    switch (role) {
    case IdRole:
        return row.id;
    case TitleRole:
        return l10n.tr(row.title);
    case TypeRole:
        return l10n.tr(row.type);
    case LastRecitedRole:
        return u"Last Recited: "_s + row.lastRecited;
    case TypeIndexRole:
        return row.typeIndex;
    case ImageRole:
        return tasbihTypeImage(row.typeIndex);
    default:
        return {};
    }
}

QHash<int, QByteArray> TasbihListModel::roleNames() const
{
    return {{IdRole, "tasbihId"},           {TitleRole, "title"},         {TypeRole, "type"},
            {LastRecitedRole, "lastRecited"}, {TypeIndexRole, "typeIndex"}, {ImageRole, "image"}};
}

void TasbihListModel::reload()
{
    QList<Row> rows;
    for (const TasbihModel &t : TasbihManager::shared().tasbihs())
        rows.append({t.id, t.title, t.type, t.lastRecited, t.typeIndex});
    // The rows are copied before the reset begins, so views go from one complete list to the next
    // and never depend on the manager's own list.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

TasbihScreenState::TasbihScreenState(QObject *parent) : QObject(parent)
{
    // Fills the rows before a screen is set, since rebuild does nothing without one.
    m_rows.reload();
    connect(&TasbihManager::shared().dataUpdated, &CounterNotifier::changed, this, &TasbihScreenState::refresh);
    connect(&SyncService::userLoggedIn(), &CounterNotifier::changed, this, &TasbihScreenState::refresh);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &TasbihScreenState::refresh);
}

TasbihScreenState::~TasbihScreenState()
{
    // syncWithHud leaves the HUD up if this object goes away during the sync, so it is taken down
    // here.
    ToolsHud::dismiss();
}

bool TasbihScreenState::signedIn()
{
    return Prefs::instance().getBool(u"User_Is_login"_s) == true;
}

QString TasbihScreenState::promptText()
{
    const L10n &l10n = L10n::instance();
    // The translations are escaped because they are placed inside markup. Passing all three to one
    // arg call also keeps a percent sign in a translation from being taken as a placeholder.
    return u"<span style=\"font-weight:500; color:%1\">%2</span>%3"_s.arg(
        Prefs::instance().themeInk().name(), l10n.tr(u"Log in!"_s).toHtmlEscaped(),
        l10n.tr(u" to save your tasbih data even after uninstalling the app."_s).toHtmlEscaped());
}

void TasbihScreenState::start()
{
    QTimer::singleShot(0, this, [this] { appear(); });
}

QCoro::Task<void> TasbihScreenState::syncWithHud()
{
    QPointer<TasbihScreenState> self(this);
    ToolsHud::show(m_screen, L10n::instance().tr(u"Syncing..."_s));
    co_await SyncService::syncData();
    if (self)
        ToolsHud::dismiss();
}

QCoro::Task<void> TasbihScreenState::appear()
{
    QPointer<TasbihScreenState> self(this);
    if (!shown())
        co_return;
    if (signedIn()) {
        // An embedded store is a file on this machine: it syncs offline.
        const bool online = co_await SyncService::storeReachable();
        // Both can have changed during the wait: the object may be destroyed, or just its screen
        // item.
        if (!self || !shown())
            co_return;
        if (online)
            co_await syncWithHud();
        else
            ToolsHud::showInfo(m_screen, L10n::instance().tr(u"No Internet Connection"_s));
        if (!self)
            co_return;
    }
    // Reached signed out and offline too, so the local records are shown whatever happened to the
    // sync.
    refresh();
    FirAnalytics::logEvent(u"tasbih_page_visit"_s);
}

void TasbihScreenState::refresh()
{
    // Requests that come while a frame is being built are served once after it.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuild, so a request made while rebuilding queues another pass instead
        // of being lost. Three requests before the timer fires give one rebuild.
        m_refreshQueued = false;
        rebuild();
    });
}

void TasbihScreenState::rebuild()
{
    if (!shown())
        return;
    m_rows.reload();
    emit changed();
}

QCoro::Task<void> TasbihScreenState::reappearAfter(QObject *opened)
{
    QPointer<TasbihScreenState> self(this);
    co_await untilClosed(opened);
    // Runs the whole appear step again, including the sync and the page visit event, not just a
    // refresh.
    if (self)
        co_await appear();
}

void TasbihScreenState::openRow(int row)
{
    reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::tasbihCount, true, row));
}

void TasbihScreenState::add()
{
    AddTasbihArgs args;
    // Captures nothing, so the editor can call it even after this object is gone. The result tells
    // whether the change was kept; a map that gives no record changes nothing and returns true.
    args.onSave = [](const QVariantMap &map) {
        if (std::optional<TasbihModel> record = TasbihModel::fromDictionary(map)) {
            TasbihManager::shared().addTasbih(*record); // the cloud write is not awaited
            return TasbihManager::shared().lastChangeKept();
        }
        return true;
    };
    reappearAfter(AppRoutes::instance().present(m_screen, AppRoute::addTasbih, QVariant::fromValue(args)));
}

ScreenResult *TasbihScreenState::deleteRow(const QString &id)
{
    // Owned by this object and destroyed with it, which is why runDelete holds it through a
    // QPointer.
    auto *done = new ScreenResult(this);
    runDelete(id, done);
    return done;
}

QCoro::Task<void> TasbihScreenState::runDelete(QString id, QPointer<ScreenResult> done)
{
    QPointer<TasbihScreenState> self(this);
    const QList<TasbihModel> &list = TasbihManager::shared().tasbihs();
    const auto at = std::find_if(list.cbegin(), list.cend(), [&id](const TasbihModel &t) { return t.id == id; });
    bool kept = true;
    if (at != list.cend()) {
        QCoro::Task<bool> deleted = TasbihManager::shared().deleteTasbih(int(at - list.cbegin()));
        // Read before the wait, while the delete is still the latest change; another change during
        // the wait could replace the answer. The task has already started when deleteTasbih
        // returns.
        kept = TasbihManager::shared().lastChangeKept();
        co_await std::move(deleted);
        FirAnalytics::logEvent(u"tasbih_delete_click"_s);
    }
    if (self && !kept)
        presentAlert(m_screen, QString(), Prefs::refusedChangeMessage()); // not awaited
    if (self)
        refresh();
    // Tells that the delete is over, not that a record was removed: an unknown id or a refused
    // change completes with true as well.
    if (done)
        done->complete(true);
}

void TasbihScreenState::login()
{
    loginFlow();
}

QCoro::Task<void> TasbihScreenState::loginFlow()
{
    QPointer<TasbihScreenState> self(this);
    FirAnalytics::logEvent(u"login_page_visit"_s);
    const int before = SyncService::userLoggedIn().value();
    const QVariantMap presented{{u"presented"_s, true}};
    QObject *opened = AppRoutes::instance().present(m_screen, AppRoute::login, presented);
    co_await untilClosed(opened);
    if (!self || !shown())
        co_return;
    // Either sign is enough to go on: the login counter moved while the page was open, say from 3
    // to 4, or the user is signed in now. With neither, the page was closed without a login.
    if (SyncService::userLoggedIn().value() == before && !signedIn())
        co_return;
    co_await syncWithHud();
    if (self)
        refresh();
}
