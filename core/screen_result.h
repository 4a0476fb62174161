#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The pending result of an opened page: completes once, when the page is
// closed, with the value the page was closed with (undefined when it was
// closed without one). QML: `Navigator.pushScreen(...).then(v => ...)`.
class ScreenResult : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("returned by the navigation functions")
    Q_PROPERTY(bool done READ done NOTIFY completed)
    Q_PROPERTY(QVariant value READ value NOTIFY completed)

public:
    explicit ScreenResult(QObject *parent = nullptr);

    bool done() const { return m_done; }
    QVariant value() const { return m_value; }

    // Runs the callback with the value when complete (at once when done).
    Q_INVOKABLE void then(const QJSValue &callback);
    // Completes with the value; later calls change nothing.
    Q_INVOKABLE void complete(const QVariant &value = QVariant());

signals:
    void completed(const QVariant &value);

private:
    QJSValue argument(const QVariant &value) const;

    bool m_done = false;
    QVariant m_value;
    QList<QJSValue> m_callbacks;
};

// Ties results to pages: a tracked page's result completes when the page
// object is destroyed, with the value last given to setValue.
class ScreenResults : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ScreenResults &instance();
    static ScreenResults *create(QQmlEngine *, QJSEngine *);

    // A new result for the page; nullptr for no page (then nothing to wait for).
    Q_INVOKABLE ScreenResult *track(QObject *page);
    // The value the page's result will complete with.
    Q_INVOKABLE void setValue(QObject *page, const QVariant &value);
    Q_INVOKABLE ScreenResult *resultOf(QObject *page) const;
    // Whether the page was opened with a transition (it then closes with one).
    Q_INVOKABLE void setAnimated(QObject *page, bool animated);
    Q_INVOKABLE bool animated(QObject *page) const { return m_animated.value(page, false); }

private:
    ScreenResults() = default;
    QHash<QObject *, QPointer<ScreenResult>> m_results;
    QHash<QObject *, QVariant> m_values;
    QHash<QObject *, bool> m_animated;
};
