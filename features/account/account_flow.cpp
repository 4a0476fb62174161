/*
 * Tracks the live account screens in one set shared by the whole process and uses it to clear
 * their pages from a navigator's stack. AccountFlowRoute puts a screen into the set and takes it
 * out again; contains() then climbs from each registered screen to the page holding it and
 * compares. replaceWithProfile() relies on that test to find the run of account pages at the top
 * of the stack.
 */
#include "account_flow.h"
#include "base/log_categories.h"

#include "core/navigation/navigator.h"

#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>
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

// The set holds the account screens; their pages are looked up when
// needed, since a screen gets into its navigator only after it is made.
void AccountFlow::add(QQuickItem *screen)
{
    if (!screen)
        return;
    routes().insert(screen);
    // A screen that goes without closing first leaves the set too.
    QObject::connect(screen, &QObject::destroyed, screen, [screen] { routes().remove(screen); });
}

void AccountFlow::remove(QQuickItem *screen) { routes().remove(screen); }

bool AccountFlow::contains(QQuickItem *page)
{
    if (!page)
        return false;
    // The page is worked out afresh for each screen, so a screen nested inside a profile entry
    // page makes that outer page count.
    for (QQuickItem *screen : std::as_const(routes())) {
        if (pageOf(screen) == page)
            return true;
    }
    return false;
}

int AccountFlow::size() { return int(routes().size()); }

QQuickItem *AccountFlow::pageOf(QQuickItem *item)
{
    QQuickItem *stack = Navigator::instance().nearestStack(item);
    // Climbs the parents until one sits directly under the stack.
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
    // Walks down from the top and stops at the first page outside the flow. With depth 4 and
    // account pages at 2 and 3, lowest ends at 2; page 0 is not examined, so lowest - 1 is a valid
    // index below.
    for (int index = depthOf(stack) - 1; index >= 1; --index) {
        if (!contains(pageAt(stack, index)))
            break;
        lowest = index;
    }
    const QUrl profile(QString::fromLatin1(kProfileScreenUrl));
    QJSEngine *engine = qjsEngine(stack);
    if (lowest < 1 || !engine) {
        Navigator::instance().pushPage(stack, profile, {}, true);
        return;
    }
    // The account pages go at once, then the profile slides in.
    const QJSValue self = engine->toScriptValue(static_cast<QObject *>(stack));
    // StackView's pop(item) removes what lies above that item and keeps the item itself.
    const QJSValue below = engine->toScriptValue(static_cast<QObject *>(pageAt(stack, lowest - 1)));
    const QMetaObject *meta = stack->metaObject();
    const int operations = meta->indexOfEnumerator("Operation");
    const int immediate = operations < 0 ? 0 : meta->enumerator(operations).keyToValue("Immediate");
    const QJSValue result = self.property(QStringLiteral("pop")).callWithInstance(self, {below, QJSValue(immediate)});
    Navigator::instance().pushPage(stack, profile, {}, true);
    if (result.isError())
        qCWarning(lcCloud).noquote() << "AccountFlow: the profile could not replace the account pages:" << result.toString();
}

void AccountFlow::popToRoot(QQuickItem *context)
{
    QQuickItem *stack = Navigator::instance().stackOf(context);
    if (depthOf(stack) > 1)
        Navigator::instance().closeScreen(pageAt(stack, 1));
}

void AccountFlowRoute::update(QQuickItem *screen)
{
    if (!screen || screen == m_page)
        return;
    release();
    m_page = screen;
    AccountFlow::add(screen);
}

void AccountFlowRoute::release()
{
    // m_page is null when the screen died first; the destroyed handler in add() takes care of the
    // set in that case.
    if (m_page)
        AccountFlow::remove(m_page);
    m_page = nullptr;
}
