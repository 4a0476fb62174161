#include "readable_texts.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
// The object behind Accessible.* on an item, when QML set any of it.
QObject *accessibleOf(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// The name of the nearest control the text sits in (a few levels up).
QString enclosingControlName(const QQuickItem *text)
{
    int level = 0;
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
}

void ReadableTexts::schedule(QQuickItem *item)
{
    m_pending.append(item);
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ReadableTexts::apply, Qt::QueuedConnection);
}

void ReadableTexts::apply()
{
    m_scheduled = false;
    const QList<QPointer<QQuickItem>> pending = std::exchange(m_pending, {});
    for (const QPointer<QQuickItem> &item : pending) {
        if (item)
            walk(item);
    }
}

void ReadableTexts::walk(QQuickItem *item)
{
    if (m_seen.contains(item))
        return;
    m_seen.insert(item);
    const QQuickItem *key = item;
    connect(item, &QObject::destroyed, this, [this, key] { m_seen.remove(key); });
    connect(item, &QQuickItem::childrenChanged, this, &ReadableTexts::childrenChanged);
    if (item->inherits("QQuickText"))
        expose(item);
    for (QQuickItem *child : item->childItems())
        walk(child);
}

void ReadableTexts::expose(QQuickItem *text)
{
    QQmlContext *context = qmlContext(text);
    if (!context || accessibleOf(text))
        return;
    const QString said = spoken(text);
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
