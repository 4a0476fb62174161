#pragma once

#include "core/navigation/route_map.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The four tabs of the home shell: label, icon (a catalogue name), icon
// size and root page.
class HomeTabsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, IconRole, IconSizeRole, PageRole };
    static constexpr int kTabCount = 4;

    explicit HomeTabsModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The root page of a tab: the dashboard, the feature grid, the Quran
    // chapter list and the settings.
    static RoutePage tabPage(int tab);
    // The catalogue names of the tab icons.
    static QStringList iconNames();
};

// The home shell's state: the active tab, and the listeners that turn a
// tapped notification or a pending quick action into a page pushed above
// the tabs, without a transition.
class HomeShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeTabsModel *tabs READ tabs CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    // Whether the tabs' root pages are built. A shell built for a launch
    // straight to a page (a quick action, the host's --route) builds them
    // once that page is on screen, so that its first frames draw the bar
    // and the page alone; any other shell builds them at once.
    Q_PROPERTY(bool tabsReady READ tabsReady NOTIFY tabsReadyChanged)

public:
    explicit HomeShellState(QObject *parent = nullptr);

    HomeTabsModel *tabs() { return &m_tabs; }
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    bool tabsReady() const { return m_tabsReady; }

    // The shell was built: sets the home-shown flag, starts listening, and
    // after the shell's first frame serves a waiting tap, then a waiting
    // quick action.
    Q_INVOKABLE void start(QQuickItem *shell);

    // Each serves its notifier when the shell is on screen.
    void serveNotificationTap();
    void servePendingRoute();

signals:
    void currentTabChanged();
    void tabsReadyChanged();

private:
    void waitForFrame(QQuickWindow *window);
    void firstFrame();
    bool onScreen() const;
    // Builds the tabs after the next frame (at once without a window).
    void releaseTabs();

    HomeTabsModel m_tabs;
    int m_currentTab = 0;
    bool m_onScreen = false;
    bool m_started = false;
    bool m_tabsReady = true;
    bool m_releasing = false;
    QPointer<QQuickItem> m_shell;
};
