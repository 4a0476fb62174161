/*
 * Delivers the value of a closed page to the callbacks waiting for it. track() makes a result and
 * hooks the page's destruction; setValue() stores a value under the page until then, when the hook
 * takes both out of the maps and calls complete(), which emits completed() and runs the callbacks.
 * The maps use the page pointer purely as a key, so entries must go when the page does. The QML
 * factory of ScreenInsets is here too.
 */
#include "screen_result.h"
#include "base/log_categories.h"

#include "screen_insets.h"

#include <QQmlEngine>

ScreenResult::ScreenResult(QObject *parent) : QObject(parent) {}

QJSValue ScreenResult::argument(const QVariant &value) const
{
    // A result that QML has not seen has no engine of its own, so the engine of the singleton
    // stands in; with neither, the callback gets undefined.
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        engine = qjsEngine(&ScreenResults::instance());
    return engine ? engine->toScriptValue(value) : QJSValue(QJSValue::UndefinedValue);
}

void ScreenResult::then(const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (m_done) {
        QJSValue fn = callback;
        fn.call({argument(m_value)});
        return;
    }
    m_callbacks << callback;
}

void ScreenResult::complete(const QVariant &value)
{
    if (m_done)
        return;
    // Set before anything is called: a callback that calls complete() again changes nothing, and
    // one that calls then() has its function run at once instead of joining a list already taken.
    m_done = true;
    m_value = value;
    const QList<QJSValue> callbacks = std::exchange(m_callbacks, {});
    emit completed(value);
    for (QJSValue fn : callbacks) {
        const QJSValue r = fn.call({argument(value)});
        if (r.isError())
            qCWarning(lcUi).noquote() << "ScreenResult: callback failed:" << r.toString();
    }
}

ScreenInsets *ScreenInsets::create(QQmlEngine *, QJSEngine *)
{
    // The engine would otherwise own the object and delete it, while C++ goes on using instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ScreenResults &ScreenResults::instance()
{
    static ScreenResults *results = new ScreenResults;
    return *results;
}

ScreenResults *ScreenResults::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ScreenResult *ScreenResults::track(QObject *page)
{
    if (!page)
        return nullptr;
    // Kept alive by its parent while pending, so that a callback given to
    // then() runs even when the caller keeps no reference. Once complete, a
    // result that QML has seen goes to the JavaScript collector; one only
    // C++ ever held (the collector never learns of it) is deleted.
    auto *result = new ScreenResult(this);
    connect(result, &ScreenResult::completed, result, [result] {
        result->setParent(nullptr);
        if (qjsEngine(result))
            QQmlEngine::setObjectOwnership(result, QQmlEngine::JavaScriptOwnership);
        else
            result->deleteLater();
    });
    m_results.insert(page, result);
    connect(page, &QObject::destroyed, this, [this, page] {
        // All entries are taken out before complete() runs callbacks, which may open and track
        // further pages. Without a setValue() call the value is an invalid QVariant, which reaches
        // the callback as undefined.
        const QPointer<ScreenResult> r = m_results.take(page);
        const QVariant value = m_values.take(page);
        m_animated.remove(page);
        if (r)
            r->complete(value);
    });
    return result;
}

void ScreenResults::setValue(QObject *page, const QVariant &value)
{
    if (page)
        m_values.insert(page, value);
}

ScreenResult *ScreenResults::resultOf(QObject *page) const
{
    return m_results.value(page);
}

void ScreenResults::setAnimated(QObject *page, bool animated)
{
    if (!page)
        return;
    // A page already in either map has a destroyed handler that clears this entry, so repeated
    // calls add no further connections.
    if (!m_animated.contains(page) && !m_results.contains(page))
        connect(page, &QObject::destroyed, this, [this, page] { m_animated.remove(page); });
    m_animated.insert(page, animated);
}
