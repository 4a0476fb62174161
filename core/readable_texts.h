#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The texts of the target's tree for screen readers: while accessibility is
// on, every Text that says nothing of itself (no Accessible property set in
// QML) is published as static text named by what it shows, markup taken
// out, its name following the text. A text that only repeats the name of
// the control it sits in is left out. Items created later (pages pushed,
// sheets, delegates) are handled once their creation has finished.
//
//   Item { id: root; ReadableTexts { target: root } }
class ReadableTexts : public QObject, private QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit ReadableTexts(QObject *parent = nullptr);
    ~ReadableTexts() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // What a screen reader should hear of a text item: its text, markup out.
    static QString spoken(const QQuickItem *text);

signals:
    void targetChanged();

private slots:
    void follow();

private:
    void accessibilityActiveChanged(bool active) override;
    void childrenChanged();
    void schedule(QQuickItem *item);
    void apply();
    void walk(QQuickItem *item);
    void expose(QQuickItem *text);

    QPointer<QQuickItem> m_target;
    QSet<const QQuickItem *> m_seen;
    QList<QPointer<QQuickItem>> m_pending;
    bool m_scheduled = false;
};
