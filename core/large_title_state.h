#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of a page frame in large-title mode: the tracked scroll offset
// and the flag that hands the title over to the bar, set exactly while the
// offset is at least 40 points. The flag notifies only when it changes.
class LargeTitleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)

public:
    static constexpr qreal kCollapseAt = 40;

    explicit LargeTitleState(QObject *parent = nullptr) : QObject(parent) {}

    qreal offset() const { return m_offset; }
    void setOffset(qreal offset)
    {
        if (m_offset == offset)
            return;
        m_offset = offset;
        emit offsetChanged();
        const bool collapsed = offset >= kCollapseAt;
        if (collapsed != m_collapsed) {
            m_collapsed = collapsed;
            emit collapsedChanged();
        }
    }
    bool collapsed() const { return m_collapsed; }

signals:
    void offsetChanged();
    void collapsedChanged();

private:
    qreal m_offset = 0;
    bool m_collapsed = false;
};
