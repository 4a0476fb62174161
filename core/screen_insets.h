#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The system insets of the screen in points (status bar at the top, home
// indicator at the bottom) that pages keep clear of. The host sets them;
// the desktop window has none.
class ScreenInsets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal top READ top WRITE setTop NOTIFY changed)
    Q_PROPERTY(qreal bottom READ bottom WRITE setBottom NOTIFY changed)

public:
    static ScreenInsets &instance()
    {
        static ScreenInsets *insets = new ScreenInsets;
        return *insets;
    }
    static ScreenInsets *create(QQmlEngine *, QJSEngine *);

    qreal top() const { return m_top; }
    qreal bottom() const { return m_bottom; }
    void setTop(qreal v)
    {
        if (m_top != v) {
            m_top = v;
            emit changed();
        }
    }
    void setBottom(qreal v)
    {
        if (m_bottom != v) {
            m_bottom = v;
            emit changed();
        }
    }

signals:
    void changed();

private:
    ScreenInsets() = default;
    qreal m_top = 0;
    qreal m_bottom = 0;
};
