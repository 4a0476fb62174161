#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSet>

// The pages of the account flow (login, sign-up, verification, and a
// profile entry page that shows one of them): a finished sign-in replaces
// all of them on top of the navigator by the profile.
class AccountFlow
{
public:
    static constexpr auto kProfileScreenUrl = "qrc:/qt/qml/Sumavel/features/account/ProfileScreen.qml";

    // Pops the navigator's account pages from the top (never its first
    // page), then pushes the profile with the animated transition.
    static void replaceWithProfile(QQuickItem *context);
    // Pops the navigator down to its first page.
    static void popToRoot(QQuickItem *context);

    // Account screens; a page belongs to the flow when it shows one.
    static void add(QQuickItem *screen);
    static void remove(QQuickItem *screen);
    static bool contains(QQuickItem *page);
    static int size();

    // The page of the navigator that holds the item, or null.
    static QQuickItem *pageOf(QQuickItem *item);
};

// Registers a screen with AccountFlow for as long as it lives, so that the
// page showing it (its own, or a profile entry page around it) counts as
// part of the account flow.
class AccountFlowRoute
{
public:
    AccountFlowRoute() = default;
    AccountFlowRoute(const AccountFlowRoute &) = delete;
    AccountFlowRoute &operator=(const AccountFlowRoute &) = delete;
    ~AccountFlowRoute() { release(); }

    // The screen's page may have changed: register the new one.
    void update(QQuickItem *screen);
    void release();
    QQuickItem *screen() const { return m_page; }

private:
    QPointer<QQuickItem> m_page;
};
