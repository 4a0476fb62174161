/*
 * Gives texts below a target an accessible role and name, and keeps what lies beneath an open
 * modal layer out of the accessibility tree. Setting a target while accessibility is active, or
 * activating it later, queues the target; apply then walks the queued items and calls cover. walk
 * visits an item once and listens for its new children, which queue the next apply. cover works
 * out the covered subtrees and marks their accessible objects ignored, remembering in m_silenced
 * the ones to restore.
 */
#include "readable_texts.h"
#include "navigation/navigator.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QQuickWindow>

namespace {
// The object behind Accessible.* on an item, when QML set any of it.
QObject *accessibleOf(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        // The attached type is private to Qt Quick, so it is found by class name among the item's
        // QObject children.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// The name of the nearest control the text sits in (a few levels up).
QString enclosingControlName(const QQuickItem *text)
{
    int level = 0;
    // Looks at four ancestors at most; one with a purely structural role is passed over but still
    // uses up a level.
    for (const QQuickItem *it = text->parentItem(); it && level < 4; it = it->parentItem(), ++level) {
        const QObject *accessible = accessibleOf(it);
        if (!accessible)
            continue;
        const auto role = QAccessible::Role(accessible->property("role").toInt());
        if (role == QAccessible::NoRole || role == QAccessible::StaticText || role == QAccessible::Pane
            || role == QAccessible::Grouping)
            continue;
        return accessible->property("name").toString();
    }
    return {};
}
} // namespace

ReadableTexts::ReadableTexts(QObject *parent) : QObject(parent)
{
    QAccessible::installActivationObserver(this);
}

ReadableTexts::~ReadableTexts()
{
    QAccessible::removeActivationObserver(this);
}

QString ReadableTexts::spoken(const QQuickItem *text)
{
    const QString shown = text->property("text").toString();
    const int format = text->property("textFormat").toInt(); // Plain 0, Rich 1, Auto 2, Styled 4, Markdown 3
    // Auto text counts as markup when it looks like it, so "<b>Save</b>" is spoken as "Save".
    const bool markup = format == 1 || format == 4 || (format == 2 && Qt::mightBeRichText(shown));
    return (markup ? QTextDocumentFragment::fromHtml(shown).toPlainText() : shown).simplified();
}

void ReadableTexts::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
    if (target && QAccessible::isActive())
        schedule(target);
}

void ReadableTexts::accessibilityActiveChanged(bool active)
{
    if (active && m_target)
        schedule(m_target);
}

void ReadableTexts::childrenChanged()
{
    if (auto *item = qobject_cast<QQuickItem *>(sender())) {
        for (QQuickItem *child : item->childItems()) {
            if (!m_seen.contains(child))
                schedule(child);
        }
    }
    schedule(nullptr); // a layer may have gone
}

void ReadableTexts::recheck()
{
    schedule(nullptr);
}

// A null item only asks for the modal layer to be looked at again.
void ReadableTexts::schedule(QQuickItem *item)
{
    if (item)
        m_pending.append(item);
    if (m_scheduled)
        return;
    // Changes made before the queued apply runs share that one call; their items still join
    // m_pending.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ReadableTexts::apply, Qt::QueuedConnection);
}

void ReadableTexts::apply()
{
    // The flag is cleared and the list taken before walking, so a change raised meanwhile queues
    // another apply instead of altering the list being read.
    m_scheduled = false;
    const QList<QPointer<QQuickItem>> pending = std::exchange(m_pending, {});
    for (const QPointer<QQuickItem> &item : pending) {
        if (item)
            walk(item);
    }
    cover();
}

void ReadableTexts::walk(QQuickItem *item)
{
    if (m_seen.contains(item))
        return;
    m_seen.insert(item);
    const QQuickItem *key = item;
    // The address is only compared here, not followed. Without the removal, a new item created at
    // the same address would be taken for one already walked.
    connect(item, &QObject::destroyed, this, [this, key] { m_seen.remove(key); });
    connect(item, &QQuickItem::childrenChanged, this, &ReadableTexts::childrenChanged);
    if (item->inherits("QQuickText"))
        expose(item);
    // Comes after expose, which may create the accessible object to silence. Needed for items
    // added under a covered root, since cover returns early while the roots stay the same.
    if (covered(item))
        silence(item);
    for (QQuickItem *child : item->childItems())
        walk(child);
}

void ReadableTexts::expose(QQuickItem *text)
{
    QQmlContext *context = qmlContext(text);
    if (!context || accessibleOf(text))
        return;
    const QString said = spoken(text);
    // A text "Save" in a button named "Save changes" would be read twice. An empty text goes on,
    // because every string contains it and it would otherwise not be followed once filled.
    if (!said.isEmpty() && enclosingControlName(text).contains(said))
        return;
    QQmlProperty(text, QStringLiteral("Accessible.role"), context).write(int(QAccessible::StaticText));
    QQmlProperty(text, QStringLiteral("Accessible.name"), context).write(said);
    const QMetaMethod changed = text->metaObject()->method(text->metaObject()->indexOfSignal("textChanged(QString)"));
    const QMetaMethod follow = metaObject()->method(metaObject()->indexOfSlot("follow()"));
    if (changed.isValid())
        connect(text, changed, this, follow, Qt::UniqueConnection);
}

void ReadableTexts::follow()
{
    auto *text = qobject_cast<QQuickItem *>(sender());
    if (QQmlContext *context = text ? qmlContext(text) : nullptr)
        QQmlProperty(text, QStringLiteral("Accessible.name"), context).write(spoken(text));
}

void ReadableTexts::cover()
{
    QQuickWindow *window = m_target ? m_target->window() : nullptr;
    if (!window)
        return;
    // Layers come and go as children of the overlay or of the window's
    // content item; a shown or hidden one changes what is covered too.
    watchLayers(Navigator::instance().overlay());
    watchLayers(window->contentItem());
    QQuickItem *layer = Navigator::instance().modalLayer();
    if (layer && layer->window() != window)
        layer = nullptr;
    // On the way from the layer up to the window's root, the siblings
    // painted before it (a lower z, or the same z and an earlier place).
    QList<QPointer<QQuickItem>> roots;
    // With siblings A at z 0, the layer at z 0 and B at z 1, in that order, only A becomes a root.
    for (QQuickItem *it = layer; it && it->parentItem(); it = it->parentItem()) {
        const QList<QQuickItem *> siblings = it->parentItem()->childItems();
        const qsizetype at = siblings.indexOf(it);
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            QQuickItem *sibling = siblings[i];
            if (sibling != it && (sibling->z() < it->z() || (sibling->z() == it->z() && i < at)))
                roots.append(sibling);
        }
    }
    if (layer == m_layer && roots == m_coveredRoots)
        return;
    // Set before the loop below, because covered reads m_coveredRoots.
    m_layer = layer;
    m_coveredRoots = roots;
    // Runs backwards so that removeAt does not shift entries still to be visited; entries whose
    // object is gone are dropped too.
    for (qsizetype i = m_silenced.size() - 1; i >= 0; --i) {
        QObject *accessible = m_silenced[i];
        auto *item = accessible ? qobject_cast<QQuickItem *>(accessible->parent()) : nullptr;
        if (item && covered(item))
            continue;
        if (accessible)
            accessible->setProperty("ignored", false);
        m_silenced.removeAt(i);
    }
    for (const QPointer<QQuickItem> &root : std::as_const(roots)) {
        if (root)
            silenceTree(root);
    }
    // Readers that keep a copy of the tree read it again.
    QAccessibleEvent changed(window, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

bool ReadableTexts::covered(const QQuickItem *item) const
{
    if (m_coveredRoots.isEmpty())
        return false;
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (m_coveredRoots.contains(it))
            return true;
    }
    return false;
}

void ReadableTexts::silence(QQuickItem *item)
{
    QObject *accessible = accessibleOf(item);
    if (!accessible || accessible->property("ignored").toBool())
        return; // not in the tree, or left out by the screen itself
    accessible->setProperty("ignored", true);
    // Only objects ignored by this class are listed, so cover does not reveal one the screen left
    // out.
    m_silenced.append(accessible);
}

void ReadableTexts::silenceTree(QQuickItem *item)
{
    silence(item);
    for (QQuickItem *child : item->childItems())
        silenceTree(child);
}

// Runs at each cover, so unique connections keep one change from calling recheck several times.
void ReadableTexts::watchLayers(QQuickItem *parent)
{
    for (QQuickItem *child : parent ? parent->childItems() : QList<QQuickItem *>()) {
        connect(child, &QQuickItem::visibleChanged, this, &ReadableTexts::recheck, Qt::UniqueConnection);
        connect(child, &QQuickItem::zChanged, this, &ReadableTexts::recheck, Qt::UniqueConnection);
    }
}
