/*
 * Describes the home shell's four tabs to the view and opens pages above them for tapped
 * notifications and pending quick actions. start connects to both notifiers and waits for the
 * window's next swapped frame; firstFrame then marks the shell as on screen and serves whatever is
 * waiting. Later changes of a notifier come straight to the same two serve methods.
 * servePendingRoute also releases the tabs' root pages when the shell was built with a route
 * pending.
 */
#include "home_shell_state.h"


#include "core/navigation/app_routes.h"
#include "features/quran/quran_routes.h"
#include "core/l10n.h"
#include "services/notification_tap.h"
#include "services/pending_route.h"

#include <QQuickWindow>
#include <utility>

namespace {
struct Tab
{
    const char *labelKey;
    const char *icon;
    int iconSize;
};

// The row number is the tab's identity: tabPage switches on the same 0 to 3, so reordering the
// rows means reordering its cases.
constexpr Tab kTabs[HomeTabsModel::kTabCount] = {
    {"dashboard", "tab_today", 30},
    {"islamic_tools", "icon_AppWhite", 32},
    {"quran", "tab_quran", 30},
    {"settings", "settings", 25},
};
} // namespace

HomeTabsModel::HomeTabsModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Only the labels are announced as changed; a new language leaves icon and icon size as they
    // are.
    connect(&L10n::instance(), &L10n::languageChanged, this,
            [this] { emit dataChanged(index(0), index(kTabCount - 1), {LabelRole}); });
}

int HomeTabsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kTabCount;
}

QVariant HomeTabsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= kTabCount)
        return {};
    const Tab &tab = kTabs[index.row()];
    switch (role) {
    case LabelRole: return L10n::instance().tr(QString::fromLatin1(tab.labelKey));
    case IconRole: return QString::fromLatin1(tab.icon);
    case IconSizeRole: return tab.iconSize;
    case PageRole: return tabPage(index.row()).toMap();
    default: return {};
    }
}

QHash<int, QByteArray> HomeTabsModel::roleNames() const
{
    return {{LabelRole, "label"}, {IconRole, "icon"}, {IconSizeRole, "iconSize"}, {PageRole, "page"}};
}

RoutePage HomeTabsModel::tabPage(int tab)
{
    switch (tab) {
    case 0: {
        // A dashboard page that does not exist is replaced by a placeholder made from its screen
        // name, so the first tab still has a root page.
        const RoutePage dashboard = RoutePage::of(QStringLiteral("screens/dashboard/DashboardScreen.qml"));
        return dashboard.exists() ? dashboard : AppRoutes::placeholder(dashboard.screenName());
    }
    case 1: return AppRoutes::build(AppRoute::moreOptions);
    case 2: return AppRoutes::build(AppRoute::quran);
    case 3: return AppRoutes::build(AppRoute::settings);
    default: return {};
    }
}

QStringList HomeTabsModel::iconNames()
{
    QStringList names;
    for (const Tab &tab : kTabs)
        names << QString::fromLatin1(tab.icon);
    return names;
}

// Only a pending route holds the tabs back; a waiting notification tap does not.
HomeShellState::HomeShellState(QObject *parent)
    : QObject(parent)
    , m_tabsReady(!PendingRoute::pending().value())
{
}

void HomeShellState::releaseTabs()
{
    if (m_tabsReady || m_releasing)
        return;
    m_releasing = true;
    // The call comes later from the event loop, so the state may be gone by then; the QPointer
    // covers that.
    const auto ready = [self = QPointer<HomeShellState>(this)] {
        if (!self || self->m_tabsReady)
            return;
        self->m_tabsReady = true;
        emit self->tabsReadyChanged();
    };
    QQuickWindow *window = m_shell ? m_shell->window() : nullptr;
    if (!window) {
        QMetaObject::invokeMethod(this, ready, Qt::QueuedConnection);
        return;
    }
    // Queued: the frame may be swapped on a render thread.
    connect(window, &QQuickWindow::frameSwapped, this, ready,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // An idle window swaps no frame, so one is requested; otherwise the tabs could stay unbuilt.
    window->update();
}

void HomeShellState::setCurrentTab(int tab)
{
    if (tab < 0 || tab >= HomeTabsModel::kTabCount || tab == m_currentTab)
        return;
    m_currentTab = tab;
    emit currentTabChanged();
}

void HomeShellState::start(QQuickItem *shell)
{
    if (m_started)
        return;
    m_started = true;
    // Set before any serving, since onScreen looks this item up in the root.
    m_shell = shell;
    AppRoutes::instance().setHomeShown(true);
    // Connections end with this state, that is when the shell closes.
    connect(&NotificationTap::tapped(), &ValueNotifierBase::changed, this, &HomeShellState::serveNotificationTap);
    connect(&PendingRoute::pending(), &ValueNotifierBase::changed, this, &HomeShellState::servePendingRoute);

    if (!shell) {
        QMetaObject::invokeMethod(this, &HomeShellState::firstFrame, Qt::QueuedConnection);
        return;
    }
    // The shell is usually built before its page joins the window.
    if (shell->window())
        waitForFrame(shell->window());
    else
        connect(shell, &QQuickItem::windowChanged, this, &HomeShellState::waitForFrame, Qt::SingleShotConnection);
}

void HomeShellState::waitForFrame(QQuickWindow *window)
{
    if (!window) {
        QMetaObject::invokeMethod(this, &HomeShellState::firstFrame, Qt::QueuedConnection);
        return;
    }
    connect(window, &QQuickWindow::frameSwapped, this, &HomeShellState::firstFrame, Qt::SingleShotConnection);
    window->update();
}

void HomeShellState::firstFrame()
{
    if (m_onScreen)
        return;
    m_onScreen = true;
    serveNotificationTap();
    servePendingRoute();
}

bool HomeShellState::onScreen() const
{
    // A shell of a root that a rebuild replaced waits for its deletion.
    return m_onScreen && AppRoutes::instance().isInRoot(m_shell);
}

void HomeShellState::serveNotificationTap()
{
    // Checked before take, so a tap that arrives too early stays in the notifier until firstFrame
    // serves it.
    if (!onScreen())
        return;
    const auto tap = NotificationTap::tapped().take();
    if (!tap)
        return;
    const auto route = tap->route();
    if (!route)
        return;
    // A tap on a notification whose page is open already goes back to it
    // and shows it anew in its place, as a launch does (showOnRoot).
    AppRoutes &routes = AppRoutes::instance();
    if (*route == AppRoute::quranDetail) {
        // The verse's chapter list under its reader, so that Back goes there.
        const RoutePage reader = AppRoutes::build(AppRoute::quranDetail, tap->userInfo());
        // An index that yields no chapter opens the list with an empty argument.
        const auto chapter = quranInitialChapter(tap->userInfo().value(QStringLiteral("index")));
        routes.showOnRoot(reader, AppRoutes::build(AppRoute::quran, chapter ? QVariant(*chapter) : QVariant()));
        return;
    }
    routes.showOnRoot(AppRoutes::build(*route));
}

void HomeShellState::servePendingRoute()
{
    if (!onScreen())
        return;
    // The arguments are cleared as they are handed on, so the next route does not inherit them.
    if (const auto route = PendingRoute::pending().take())
        AppRoutes::instance().showOnRoot(AppRoutes::build(*route, std::exchange(PendingRoute::pendingArgs(), {})));
    // Called with or without a route, after the page was shown: a shell whose tabs were held back
    // gets them from here alone.
    releaseTabs();
}
