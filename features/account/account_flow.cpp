#include "account_flow.h"

#include "core/navigation/navigator.h"

#include <QUrl>

namespace {
QSet<QQuickItem *> &routes()
{
    static QSet<QQuickItem *> set;
    return set;
}

QQuickItem *pageAt(QQuickItem *stack, int index)
{
    QQuickItem *page = nullptr;
    QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem *, page), Q_ARG(int, index));
    return page;
}

int depthOf(QQuickItem *stack) { return stack ? stack->property("depth").toInt() : 0; }
} // namespace

void AccountFlow::add(QQuickItem *page)
{
    if (!page)
        return;
    routes().insert(page);
    // A page that goes without closing its screen first leaves the set too.
    QObject::connect(page, &QObject::destroyed, page, [page] { routes().remove(page); });
}

void AccountFlow::remove(QQuickItem *page) { routes().remove(page); }
bool AccountFlow::contains(QQuickItem *page) { return page && routes().contains(page); }
int AccountFlow::size() { return int(routes().size()); }

QQuickItem *AccountFlow::pageOf(QQuickItem *item)
{
    QQuickItem *stack = Navigator::instance().nearestStack(item);
    for (QQuickItem *p = item; p && stack; p = p->parentItem()) {
        if (p->parentItem() == stack)
            return p;
    }
    return nullptr;
}

void AccountFlow::replaceWithProfile(QQuickItem *context)
{
    QQuickItem *stack = Navigator::instance().stackOf(context);
    if (!stack)
        return;
    int lowest = -1;
    for (int index = depthOf(stack) - 1; index >= 1; --index) {
        if (!contains(pageAt(stack, index)))
            break;
        lowest = index;
    }
    if (lowest >= 1)
        Navigator::instance().closeScreen(pageAt(stack, lowest));
    Navigator::instance().pushPage(stack, QUrl(QString::fromLatin1(kProfileScreenUrl)), {}, true);
}

void AccountFlow::popToRoot(QQuickItem *context)
{
    QQuickItem *stack = Navigator::instance().stackOf(context);
    if (depthOf(stack) > 1)
        Navigator::instance().closeScreen(pageAt(stack, 1));
}

void AccountFlowRoute::update(QQuickItem *screen)
{
    QQuickItem *page = AccountFlow::pageOf(screen);
    if (!page || page == m_page)
        return;
    release();
    m_page = page;
    AccountFlow::add(page);
}

void AccountFlowRoute::release()
{
    if (m_page)
        AccountFlow::remove(m_page);
    m_page = nullptr;
}
