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
// While a layer holds the user (a presented page, a sheet, an alert: see
// Navigator::modalLayer), what it is drawn over is out of the tree: every
// item of the tree painted under the layer is ignored, as are those made
// under it later, and each is taken back when the layer goes. A reader
// then finds only the layer, as a finger does.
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
    void recheck();

private:
    void accessibilityActiveChanged(bool active) override;
    void childrenChanged();
    void schedule(QQuickItem *item);
    void apply();
    void walk(QQuickItem *item);
    void expose(QQuickItem *text);
    // Follows the modal layer: what it covers leaves the tree, what it no
    // longer covers comes back.
    void cover();
    bool covered(const QQuickItem *item) const;
    void silence(QQuickItem *item);
    void silenceTree(QQuickItem *item);
    void watchLayers(QQuickItem *parent);

    QPointer<QQuickItem> m_target;
    // The modal layer, and the items painted under it along its way up the
    // tree: each of them, with all it holds, is covered.
    QPointer<QQuickItem> m_layer;
    QList<QPointer<QQuickItem>> m_coveredRoots;
    // The accessible objects ignored here, to be taken back.
    QList<QPointer<QObject>> m_silenced;
    QSet<const QQuickItem *> m_seen;
    QList<QPointer<QQuickItem>> m_pending;
    bool m_scheduled = false;
};
