/*
 * Pushes, replaces, presents and closes QML pages by calling StackView and overlay components
 * through the JavaScript engine. Pushes from either language run through push() and adopt(),
 * presentations through present() and showOnOverlay(); both paths register the page with
 * PageMemory and ScreenResults, whose object is the caller's handle on the result. Closing stores
 * the result value first and then pops the stack or dismisses the presentation. The root stack and
 * the overlay are shared state to be set before use; without an engine, calls log a warning and
 * return null. Back and accept keys ask the layers above the pages first, from the top down.
 */
#include "navigator.h"
#include "base/log_categories.h"

#include "app_image.h"
#include "page_memory.h"
#include "screen_result.h"

#include <QColor>
#include <algorithm>
#include <QDebug>
#include <QHash>
#include <QJSValueIterator>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
const QString kUiKitUrl = QStringLiteral("qrc:/qt/qml/Sumavel/core/ui/");

QJSValue wrap(QJSEngine *engine, QObject *object)
{
    return engine->toScriptValue(object);
}

// Calls a method of a QML object the way QML would (StackView's push and pop
// take JavaScript arguments).
QJSValue call(QObject *object, const char *method, const QJSValueList &args)
{
    QJSEngine *engine = qjsEngine(object);
    if (!engine)
        return QJSValue(QJSValue::UndefinedValue);
    const QJSValue self = wrap(engine, object);
    // A failed call returns an error value, not an exception; toQObject() on it gives null, which
    // is how adopt() notices that no page was made.
    const QJSValue result = self.property(QString::fromLatin1(method)).callWithInstance(self, args);
    if (result.isError())
        qCWarning(lcUi).noquote() << "Navigator:" << method << "failed:" << result.toString();
    return result;
}

// A value of StackView's Operation enumeration, by key.
int stackOperation(const QObject *stack, const char *key)
{
    const QMetaObject *meta = stack->metaObject();
    // Looked up by name on the running object, so no StackView header is needed. A type without
    // the enumeration gives 0.
    const int index = meta->indexOfEnumerator("Operation");
    return index < 0 ? 0 : meta->enumerator(index).keyToValue(key);
}

int stackDepth(const QObject *stack)
{
    return stack->property("depth").toInt();
}

QQuickItem *currentItem(const QObject *stack)
{
    return stack->property("currentItem").value<QQuickItem *>();
}

// Copies the own properties of from into to.
void assign(QJSValue &to, const QJSValue &from)
{
    if (!from.isObject())
        return;
    QJSValueIterator it(from);
    // A key present in both objects takes the value of from, which is what lets options override
    // defaults.
    while (it.hasNext()) {
        it.next();
        to.setProperty(it.name(), it.value());
    }
}

bool hasMethod(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfMethod(signature) >= 0;
}

// The first item of the tree (the item itself included) with the method,
// not looking into hidden items.
QQuickItem *findWithMethod(QQuickItem *item, const char *signature)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (hasMethod(item, signature))
        return item;
    // Depth first in child order, so an outer item with the method wins over those nested in it.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findWithMethod(child, signature))
            return found;
    }
    return nullptr;
}

// The innermost shown stack, below the page on top of stack, that can go back.
QQuickItem *innermostBackStack(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (Navigator::isStack(item)) {
        // Only the current page of a stack is searched, and a deeper stack goes first. With a root
        // of depth 2 whose top page holds a stack of depth 3, the inner stack is returned; once
        // that is down to depth 1, the root is.
        QQuickItem *inner = innermostBackStack(currentItem(item));
        if (inner)
            return inner;
        return stackDepth(item) > 1 ? item : nullptr;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *inner = innermostBackStack(child))
            return inner;
    }
    return nullptr;
}

bool isGiven(const QJSValue &value)
{
    // Differs from a truth test: an empty string, 0 and false all count as given.
    return !value.isUndefined() && !value.isNull();
}
} // namespace

Navigator &Navigator::instance()
{
    static Navigator *navigator = new Navigator;
    return *navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    // Keeps the QML engine from deleting an object that C++ code still reaches through instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void Navigator::setRootStack(QQuickItem *stack)
{
    if (m_rootStack == stack)
        return;
    m_rootStack = stack;
    emit rootStackChanged();
}

void Navigator::setOverlay(QQuickItem *overlay)
{
    if (m_overlay == overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

bool Navigator::isStack(const QObject *item)
{
    // Matches by class name, subclasses included, because the C++ class of StackView is not public
    // API.
    return item && item->inherits("QQuickStackView");
}

QQuickItem *Navigator::nearestStack(QQuickItem *item) const
{
    // Starts with the item itself, so a stack is its own nearest stack.
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (isStack(p))
            return p;
    }
    return nullptr;
}

QQuickItem *Navigator::stackOf(QQuickItem *item) const
{
    QQuickItem *stack = nearestStack(item);
    // Items outside a stack, such as those on the overlay, and a null item act on the root stack.
    return stack ? stack : m_rootStack.data();
}

QQuickItem *Navigator::pageOf(QQuickItem *item, QQuickItem *stack)
{
    // Finds the ancestor that is a direct child of the stack: for a button in a toolbar in a page,
    // the page. Null when the item lies outside the stack or is the stack itself.
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->parentItem() == stack)
            return p;
    }
    return nullptr;
}

bool Navigator::topInsetConsumed(QQuickItem *item) const
{
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->property("consumesTopInset").toBool())
            return true;
    }
    return false;
}

QQuickItem *Navigator::overlayFor(QQuickItem *item) const
{
    // The overlay set by the application comes first, then the parent of the root stack, which can
    // hold a layer beside the stack. The last resort is the topmost ancestor of the item, which is
    // null for a null item.
    if (m_overlay)
        return m_overlay;
    if (m_rootStack && m_rootStack->parentItem())
        return m_rootStack->parentItem();
    QQuickItem *top = item;
    while (top && top->parentItem())
        top = top->parentItem();
    return top;
}

QJSEngine *Navigator::engineOf(QQuickItem *item) const
{
    // The item's own engine is preferred, because script values must not be mixed between engines.
    // The navigator itself has one only when QML has made it known to an engine.
    if (QJSEngine *engine = item ? qjsEngine(item) : nullptr)
        return engine;
    if (QJSEngine *engine = m_rootStack ? qjsEngine(m_rootStack) : nullptr)
        return engine;
    return qjsEngine(this);
}

QJSValue Navigator::screenRoute(const QJSValue &screen, bool animated) const
{
    QJSEngine *engine = engineOf(m_rootStack);
    if (!engine)
        return QJSValue(QJSValue::UndefinedValue);
    QJSValue route = engine->newObject();
    route.setProperty(QStringLiteral("screen"), screen);
    route.setProperty(QStringLiteral("animated"), animated);
    // The numeric operation is read from the live root stack. Without one there is no enumeration
    // to ask, and the flag stands in as 0 or 1.
    route.setProperty(QStringLiteral("operation"),
                      m_rootStack ? stackOperation(m_rootStack, animated ? "PushTransition" : "Immediate")
                                  : int(animated));
    return route;
}

ScreenResult *Navigator::push(QQuickItem *stack, const QJSValue &screen, bool animated, const QJSValue &properties)
{
    QJSEngine *engine = stack ? qjsEngine(stack) : nullptr;
    if (!engine) {
        qCWarning(lcUi) << "Navigator: no navigator to push on";
        return nullptr;
    }
    // Not animated means Immediate, given explicitly so that the stack does not choose a
    // transition of its own.
    const QJSValue operation = stackOperation(stack, animated ? "PushTransition" : "Immediate");
    // Properties that are not an object, undefined among them, become an empty object, so that the
    // operation keeps its place as the third argument.
    return adopt(call(stack, "push", {screen, properties.isObject() ? properties : engine->newObject(), operation}),
                 animated);
}

ScreenResult *Navigator::adopt(const QJSValue &page, bool animated)
{
    QObject *pageObject = page.toQObject();
    if (!pageObject) {
        qCWarning(lcUi) << "Navigator: the page could not be created";
        return nullptr;
    }
    // The flag is kept with the page because it is needed long after the push: closeScreen() picks
    // the pop transition by it and canSwipeBack() allows the gesture by it.
    ScreenResults::instance().setAnimated(pageObject, animated);
    PageMemory::instance().watch(pageObject);
    return ScreenResults::instance().track(pageObject);
}

ScreenResult *Navigator::pushRoute(QQuickItem *stack, const QJSValue &route, const QJSValue &properties)
{
    return push(stack, route.property(QStringLiteral("screen")), route.property(QStringLiteral("animated")).toBool(),
                properties);
}

ScreenResult *Navigator::pushScreen(QQuickItem *item, const QJSValue &screen, bool animated,
                                    const QJSValue &properties)
{
    return push(stackOf(item), screen, animated, properties);
}

ScreenResult *Navigator::pushOnRoot(const QJSValue &screen, bool animated, const QJSValue &properties)
{
    return push(m_rootStack, screen, animated, properties);
}

QQmlComponent *Navigator::component(QQmlEngine *engine, const QString &file)
{
    // One component per engine and file, kept with the engine.
    static QHash<QPair<QQmlEngine *, QString>, QPointer<QQmlComponent>> cache;
    // The component is a child of its engine, so when the engine goes the pointer turns null. A
    // later engine at the same address then finds an empty entry and gets a new component, not a
    // dangling one.
    QPointer<QQmlComponent> &cached = cache[{engine, file}];
    if (!cached)
        cached = new QQmlComponent(engine, QUrl(kUiKitUrl + file), QQmlComponent::PreferSynchronous, engine);
    return cached;
}

QObject *Navigator::showOnOverlay(QQuickItem *item, const QString &file, const QJSValue &properties)
{
    QQuickItem *host = overlayFor(item);
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    if (!engine) {
        qCWarning(lcUi).noquote() << "Navigator: nowhere to show" << file;
        return nullptr;
    }
    QQmlComponent *made = component(engine, file);
    const QJSValue self = wrap(engine, made);
    // createObject is called as a script function so that the properties can stay JavaScript
    // values, callbacks included. The host becomes the visual parent of the new object.
    const QJSValue shown =
        self.property(QStringLiteral("createObject")).callWithInstance(self, {wrap(engine, host), properties});
    QObject *object = shown.toQObject();
    if (!object)
        qCWarning(lcUi).noquote() << "Navigator: cannot show" << file << made->errorString();
    return object;
}

ScreenResult *Navigator::present(QQuickItem *item, const QJSValue &screen, const QJSValue &properties,
                                 const QJSValue &options)
{
    QJSEngine *engine = engineOf(item);
    // Checked before anything is built, since the settings object needs an engine and the
    // presentation a parent.
    if (!engine || !overlayFor(item)) {
        qCWarning(lcUi) << "Navigator: nowhere to present";
        return nullptr;
    }
    QJSValue settings = engine->newObject();
    settings.setProperty(QStringLiteral("screen"), screen);
    settings.setProperty(QStringLiteral("screenProperties"), properties.isObject() ? properties : engine->newObject());
    // Copied last, so options win over the two entries set above when they use the same names.
    assign(settings, options);
    QObject *presentation = showOnOverlay(item, QStringLiteral("PresentedScreen.qml"), settings);
    // Read straight after creation, so PresentedScreen.qml has to have its page ready by the time
    // createObject returns.
    QObject *page = presentation ? presentation->property("page").value<QObject *>() : nullptr;
    if (!page) {
        qCWarning(lcUi) << "Navigator: the presented page could not be created";
        // The presentation exists although its page does not; without this an empty layer would
        // stay on the overlay.
        if (presentation)
            presentation->deleteLater();
        return nullptr;
    }
    PageMemory::instance().watch(page);
    return ScreenResults::instance().track(page);
}

ScreenResult *Navigator::presentScreen(QQuickItem *item, const QJSValue &screen, const QJSValue &properties)
{
    QJSEngine *engine = engineOf(item);
    // Without an engine this is undefined, setProperty() on it does nothing, and present() then
    // logs the failure.
    QJSValue options = engine ? engine->newObject() : QJSValue();
    options.setProperty(QStringLiteral("style"), SlideUp);
    return present(item, screen, properties, options);
}

ScreenResult *Navigator::presentFullScreen(QQuickItem *item, const QJSValue &screen, const QJSValue &options,
                                           const QJSValue &properties)
{
    QJSEngine *engine = engineOf(item);
    QJSValue settings = engine ? engine->newObject() : QJSValue();
    settings.setProperty(QStringLiteral("style"), FullScreen);
    // Only a literal false turns the animation off; a missing option, undefined or 0 leaves it on.
    settings.setProperty(QStringLiteral("animated"),
                         !options.property(QStringLiteral("animated")).strictlyEquals(QJSValue(false)));
    // The other way round: only a literal true turns this on, so a missing options object means
    // animated without a cross dissolve.
    settings.setProperty(QStringLiteral("crossDissolve"),
                         options.property(QStringLiteral("crossDissolve")).strictlyEquals(QJSValue(true)));
    return present(item, screen, properties, settings);
}

ScreenResult *Navigator::presentPageSheet(QQuickItem *item, const QJSValue &screen, const QJSValue &options,
                                          const QJSValue &properties)
{
    QJSEngine *engine = engineOf(item);
    QJSValue settings = engine ? engine->newObject() : QJSValue();
    settings.setProperty(QStringLiteral("style"), PageSheet);
    // Anything but a literal true, a missing option included, gives an opaque sheet.
    settings.setProperty(QStringLiteral("transparent"),
                         options.property(QStringLiteral("transparent")).strictlyEquals(QJSValue(true)));
    return present(item, screen, properties, settings);
}

ScreenResult *Navigator::showActionSheet(QQuickItem *item, const QJSValue &actions, const QJSValue &options)
{
    QJSEngine *engine = engineOf(item);
    if (!engine) {
        qCWarning(lcUi) << "Navigator: nowhere to show ActionSheet.qml";
        return nullptr;
    }
    // Entries are [label, action] pairs or {label, action} records.
    QJSValue entries = engine->newArray();
    // Anything that is not an array counts as an empty list, and the sheet is shown without
    // entries.
    const quint32 count = actions.isArray() ? actions.property(QStringLiteral("length")).toUInt() : 0;
    quint32 added = 0;
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue action = actions.property(i);
        // Falsy entries are skipped, so a caller can write a conditional action in place. The
        // separate index keeps the result free of holes: [a, false, b] becomes entries 0 and 1.
        if (!action.toBool())
            continue;
        QJSValue entry = engine->newObject();
        const bool pair = action.isArray();
        entry.setProperty(QStringLiteral("label"),
                          (pair ? action.property(0) : action.property(QStringLiteral("label"))).toString());
        entry.setProperty(QStringLiteral("action"),
                          pair ? action.property(1) : action.property(QStringLiteral("action")));
        entries.setProperty(added++, entry);
    }
    QJSValue properties = engine->newObject();
    properties.setProperty(QStringLiteral("entries"), entries);
    const QJSValue title = options.property(QStringLiteral("title"));
    // The truth test comes first because toString() would turn a missing title into the text
    // "undefined".
    properties.setProperty(QStringLiteral("title"), title.toBool() ? title.toString() : QString());
    const QJSValue message = options.property(QStringLiteral("message"));
    properties.setProperty(QStringLiteral("message"), message.toBool() ? message.toString() : QString());
    const QJSValue cancel = options.property(QStringLiteral("cancel"));
    // Set only when given, so that the sheet otherwise keeps its own value for the label. An empty
    // string counts as given.
    if (isGiven(cancel))
        properties.setProperty(QStringLiteral("cancelLabel"), cancel.toString());
    return ScreenResults::instance().track(showOnOverlay(item, QStringLiteral("ActionSheet.qml"), properties));
}

ScreenResult *Navigator::showSimpleAlert(QQuickItem *item, const QJSValue &buttonText, const QJSValue &message,
                                         const QJSValue &title, const QJSValue &onTap)
{
    QJSEngine *engine = engineOf(item);
    if (!engine) {
        qCWarning(lcUi) << "Navigator: nowhere to show SimpleAlert.qml";
        return nullptr;
    }
    QJSValue properties = engine->newObject();
    properties.setProperty(QStringLiteral("buttonText"), buttonText);
    properties.setProperty(QStringLiteral("message"), message);
    properties.setProperty(QStringLiteral("title"), title);
    // A missing callback is passed as null, so the alert has a single value to test for.
    properties.setProperty(QStringLiteral("tapAction"), isGiven(onTap) ? onTap : QJSValue(QJSValue::NullValue));
    return ScreenResults::instance().track(showOnOverlay(item, QStringLiteral("SimpleAlert.qml"), properties));
}

QVariant Navigator::tintIfTemplate() const
{
    // For an image that is not a template the variant is invalid, which QML sees as undefined: no
    // tint.
    return AppImage::isTemplate(QStringLiteral("cross")) ? QVariant(QColor(0xFF404040)) : QVariant();
}

bool Navigator::canGoBack(QQuickItem *item) const
{
    // Uses the nearest stack without falling back to the root, so an item outside a stack cannot
    // go back even when the root could.
    const QQuickItem *stack = nearestStack(item);
    return stack && stackDepth(stack) > 1;
}

bool Navigator::canSwipeBack(QQuickItem *item) const
{
    QQuickItem *stack = nearestStack(item);
    if (!stack || stackDepth(stack) <= 1)
        return false;
    // A page that appeared without a transition is not swiped away either; the flag was stored by
    // adopt().
    return ScreenResults::instance().animated(pageOf(item, stack));
}

void Navigator::closeScreen(QQuickItem *item, const QVariant &value)
{
    QQuickItem *stack = stackOf(item);
    if (!stack)
        return;
    QQuickItem *current = currentItem(stack);
    QQuickItem *page = pageOf(item, stack);
    // The item may lie outside the stack, when stackOf() fell back to the root, or be the stack
    // itself. The top page is closed then.
    if (!page)
        page = current;
    // Stored before the pop or dismissal, because the page may be gone afterwards and its result
    // has to carry the value by then.
    if (page)
        ScreenResults::instance().setValue(page, value);
    const int depth = stackDepth(stack);
    // The first page of a stack is not popped. If the stack belongs to a presentation, that is
    // dismissed as a whole; on the root stack nothing closes.
    if (depth <= 1) {
        // The first page of a presentation closes with the presentation.
        if (QObject *presentation = stack->property("presentation").value<QObject *>())
            QMetaObject::invokeMethod(presentation, "dismiss");
        return;
    }
    // The top page is the one seen leaving, so its flag decides the transition even when a page
    // below it is being closed.
    const bool animated = ScreenResults::instance().animated(current);
    const QJSValue operation = stackOperation(stack, animated ? "PopTransition" : "Immediate");
    if (page && page != current) {
        // A page below the top: remove it together with those above it.
        QJSEngine *engine = qjsEngine(stack);
        // Starts at 1 because closing a page means going back to the one below it. With depth 4
        // and the page at index 2, the pop goes to index 1 and removes the pages at 2 and 3.
        for (int index = 1; index < depth && engine; ++index) {
            const QJSValue candidate = call(stack, "get", {index});
            if (candidate.toQObject() == page) {
                call(stack, "pop", {call(stack, "get", {index - 1}), operation});
                return;
            }
        }
        return;
    }
    call(stack, "pop", {operation});
}

ScreenResult *Navigator::pushPage(QQuickItem *context, const QUrl &source, const QVariantMap &properties,
                                  bool animated)
{
    QQuickItem *stack = stackOf(context);
    QJSEngine *engine = stack ? qjsEngine(stack) : nullptr;
    // push() finds no engine for the same stack either, so this call only logs the warning and
    // returns null.
    if (!engine)
        return push(stack, QJSValue(), animated, QJSValue());
    return push(stack, QJSValue(source.toString()), animated, engine->toScriptValue(properties));
}

ScreenResult *Navigator::pushPageOnRoot(const QUrl &source, const QVariantMap &properties, bool animated)
{
    QJSEngine *engine = m_rootStack ? qjsEngine(m_rootStack) : nullptr;
    if (!engine)
        return push(m_rootStack, QJSValue(), animated, QJSValue());
    return push(m_rootStack, QJSValue(source.toString()), animated, engine->toScriptValue(properties));
}

ScreenResult *Navigator::replaceTopOfRoot(const QUrl &source, const QVariantMap &properties)
{
    QJSEngine *engine = m_rootStack ? qjsEngine(m_rootStack) : nullptr;
    // With only the root page there is nothing to replace; the new page goes above it, so the root
    // page stays.
    if (!engine || stackDepth(m_rootStack) <= 1)
        return pushPageOnRoot(source, properties, false);
    const QJSValue top = wrap(engine, currentItem(m_rootStack));
    // Naming the top item as the target limits the replacement to that one page and leaves those
    // below it alone.
    return adopt(call(m_rootStack, "replace",
                      {top, QJSValue(source.toString()), engine->toScriptValue(properties),
                       stackOperation(m_rootStack, "Immediate")}),
                 false);
}

namespace {
// The QML file a page was made from (the base of its own context).
QUrl sourceOf(const QQuickItem *page)
{
    const QQmlContext *context = page ? qmlContext(page) : nullptr;
    return context ? context->baseUrl() : QUrl();
}

bool canLeave(const QQuickItem *page)
{
    // A page that does not declare canLeave gives an invalid variant and can be left. A null page
    // cannot.
    return page && page->property("canLeave") != QVariant(false);
}
} // namespace

ScreenResult *Navigator::showHandedOver(const QList<Page> &pages)
{
    if (pages.isEmpty())
        return nullptr;
    QQuickItem *stack = m_rootStack;
    QJSEngine *engine = stack ? qjsEngine(stack) : nullptr;
    if (!engine) {
        qCWarning(lcUi) << "Navigator: no navigator to show a hand-over on";
        return nullptr;
    }
    // Entries that have turned null belong to pages already destroyed; clearing them keeps the
    // list from growing with each hand-over.
    m_handedOver.removeAll(nullptr);
    const int depth = stackDepth(stack);
    QList<QQuickItem *> items; // index 0 is the root page
    items.reserve(depth);
    for (int index = 0; index < depth; ++index)
        items << qobject_cast<QQuickItem *>(call(stack, "get", {index}).toQObject());
    // Only the pages above the last one that cannot be left may close.
    int firstClosable = 1;
    // Searched from the top, so the highest page that cannot be left sets the limit. With depth 5
    // and such a page at index 2, only 3 and 4 may close; without one the limit stays 1, which
    // spares the root page.
    for (int index = depth - 1; index >= 1; --index) {
        if (!canLeave(items[index])) {
            firstClosable = index + 1;
            break;
        }
    }
    const QJSValue immediate = stackOperation(stack, "Immediate");

    // The page asked for is open: back to it, shown anew in its place.
    const Page &asked = pages.last();
    // From the top down, so of several pages of the same screen the uppermost is used. The pages
    // meant to go below the asked one are ignored on this path.
    for (int index = depth - 1; index >= firstClosable; --index) {
        if (!items[index] || sourceOf(items[index]) != asked.source)
            continue;
        // Pages above the match go first; when the match is already on top there is nothing to
        // pop.
        if (index < depth - 1)
            call(stack, "pop", {wrap(engine, items[index]), immediate});
        // Replaced, not just uncovered, because the open page was made with an older argument.
        ScreenResult *result = adopt(call(stack, "replace",
                                          {wrap(engine, items[index]), QJSValue(asked.source.toString()),
                                           engine->toScriptValue(asked.properties), immediate}),
                                     false);
        // Remembered even when the page it replaced was opened by the user, so the next hand-over
        // of another screen closes it.
        if (QQuickItem *shown = currentItem(stack); shown && !m_handedOver.contains(shown))
            m_handedOver << shown;
        return result;
    }

    // What an earlier hand-over opened gives way.
    for (int index = firstClosable; index < depth; ++index) {
        // The lowest remembered page is met first, and popping to the one below it also closes
        // everything above, pages the user opened from there included. One pop is therefore
        // enough. The index is at least 1, so a page below exists.
        if (items[index] && m_handedOver.contains(items[index])) {
            call(stack, "pop", {wrap(engine, items[index - 1]), immediate});
            break;
        }
    }
    ScreenResult *result = nullptr;
    for (const Page &page : pages) {
        // Pushed bottom to top, so the page asked for ends on top and its result is the one
        // returned.
        result = push(stack, QJSValue(page.source.toString()), false, engine->toScriptValue(page.properties));
        if (QQuickItem *shown = currentItem(stack))
            m_handedOver << shown;
    }
    return result;
}

ScreenResult *Navigator::presentPage(QQuickItem *context, const QUrl &source, const QVariantMap &properties)
{
    // Needed here already to convert the property map into a script value; presentScreen() then
    // finds the same engine and slides the page up.
    QJSEngine *engine = engineOf(context);
    if (!engine) {
        qCWarning(lcUi) << "Navigator: nowhere to present";
        return nullptr;
    }
    return presentScreen(context, QJSValue(source.toString()), engine->toScriptValue(properties));
}

QList<QQuickItem *> Navigator::shownLayers() const
{
    // Children are painted in order of z, then of their place.
    auto shownByZ = [](const QList<QQuickItem *> &children, const QQuickItem *skip) {
        QList<QQuickItem *> out;
        for (QQuickItem *child : children) {
            // A fully transparent layer cannot be seen, so it must not catch the back or accept
            // key.
            if (child != skip && child->isVisible() && child->opacity() > 0)
                out.append(child);
        }
        // The sort has to be stable: layers of equal z are painted in child order. Children with z
        // 0, 5 and 0 come out as first, third, second.
        std::stable_sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
        return out;
    };
    QList<QQuickItem *> layers;
    if (m_overlay)
        layers = shownByZ(m_overlay->childItems(), nullptr);
    // Layers put on the window itself (window overlays) lie above the
    // application's tree.
    QQuickItem *anchor = m_rootStack ? m_rootStack.data() : m_overlay.data();
    if (anchor && anchor->window()) {
        QQuickItem *content = anchor->window()->contentItem();
        QQuickItem *appTree = anchor;
        // Climbs to the direct child of the window's content item that holds the application. It
        // is left out below, since it is the tree the pages live in and not a layer above them.
        while (appTree->parentItem() && appTree->parentItem() != content)
            appTree = appTree->parentItem();
        // Appended after the overlay's layers, so the list runs from bottom to top and its last
        // entry is the layer seen in front.
        layers += shownByZ(content->childItems(), appTree);
    }
    return layers;
}

bool Navigator::goBack()
{
    // Layers without a way back (a progress box, a toast) are passed over.
    if (QQuickItem *layer = modalLayer()) {
        QMetaObject::invokeMethod(layer, "keyBack");
        // The key counts as used whatever the layer does with it, so the pages below a modal layer
        // do not move.
        return true;
    }
    QQuickItem *stack = innermostBackStack(m_rootStack);
    // False tells the caller that nothing was left to go back to.
    if (!stack)
        return false;
    return goBackFrom(currentItem(stack));
}

QQuickItem *Navigator::modalLayer() const
{
    const QList<QQuickItem *> layers = shownLayers();
    // Read backwards to meet the topmost layer first. Having keyBack() is what makes a layer modal
    // here.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (hasMethod(*it, "keyBack()"))
            return *it;
    }
    return nullptr;
}

bool Navigator::goBackFrom(QQuickItem *page)
{
    // The back key is refused on a page with canLeave false, and goBack() passes that false on to
    // its caller.
    if (!page || page->property("canLeave") == QVariant(false))
        return false;
    // The page's own back button decides where it can (a screen may ask
    // before it closes); the first page of a presentation closes with it.
    QQuickItem *scaffold = findWithMethod(page, "pressBack()");
    // The scaffold found may sit in a nested stack that is at its first page. It cannot go back
    // there, so the whole page is closed instead.
    if (scaffold && canGoBack(scaffold)) {
        QMetaObject::invokeMethod(scaffold, "pressBack");
        return true;
    }
    closeScreen(page);
    return true;
}

bool Navigator::confirm()
{
    const QList<QQuickItem *> layers = shownLayers();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        // Tested before keyBack(), because a dialog may have both and its default answer comes
        // first. The search covers the layer's whole visible tree, so the method may sit on a
        // button inside it.
        if (QQuickItem *target = findWithMethod(*it, "keyAccept()")) {
            QMetaObject::invokeMethod(target, "keyAccept");
            return true;
        }
        // Stops here so that the key cannot accept something hidden behind this layer. A toast
        // with neither method is passed over, and an alert under it still gets the key.
        if (hasMethod(*it, "keyBack()"))
            return false; // a modal layer without a default answer
    }
    return false;
}
