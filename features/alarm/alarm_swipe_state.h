#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class AlarmScreenState;

// One row of the alarm list that slides toward the start edge to uncover
// its delete button. fraction runs from 0 (closed) to 1 (open); the row
// content moves by fraction x revealWidth. At most one row of a list is
// open: opening a row sets the list's open-row mark, and every other row
// closes when the mark moves away from it.
class AlarmSwipeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(AlarmScreenState *list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(qreal labelWidth READ labelWidth WRITE setLabelWidth NOTIFY revealWidthChanged)
    Q_PROPERTY(qreal revealWidth READ revealWidth NOTIFY revealWidthChanged)
    Q_PROPERTY(qreal fraction READ fraction NOTIFY fractionChanged)
    // How far the content is moved along x (negative toward the left).
    Q_PROPERTY(qreal offset READ offset NOTIFY fractionChanged)

public:
    static constexpr qreal kMinReveal = 74;
    static constexpr qreal kMaxReveal = 200;
    static constexpr qreal kLabelPadding = 30;
    static constexpr qreal kFlingSpeed = 300; // points per second
    static constexpr int kFullRangeMs = 250;

    explicit AlarmSwipeState(QObject *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    AlarmScreenState *list() const { return m_list; }
    void setList(AlarmScreenState *list);
    bool rightToLeft() const { return m_rtl; }
    void setRightToLeft(bool rtl);
    qreal labelWidth() const { return m_labelWidth; }
    // The delete label's laid-out width: the reveal width becomes it plus
    // 30, within 74..200.
    void setLabelWidth(qreal width);
    qreal revealWidth() const { return m_revealWidth; }
    qreal fraction() const { return m_fraction; }
    qreal offset() const { return (m_rtl ? 1 : -1) * m_fraction * m_revealWidth; }
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // A horizontal drag moved by dx points (positive to the right).
    Q_INVOKABLE void dragBy(qreal dx);
    // The drag ended with this velocity along x (points per second,
    // positive to the right).
    Q_INVOKABLE void dragEnd(qreal velocityX);
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void indexChanged();
    void listChanged();
    void rightToLeftChanged();
    void revealWidthChanged();
    void fractionChanged();

private:
    void setFraction(qreal fraction);
    void animateTo(qreal target);
    void onMarkChanged();

    int m_index = -1;
    QPointer<AlarmScreenState> m_list;
    QMetaObject::Connection m_markConnection;
    bool m_rtl = false;
    qreal m_labelWidth = 0;
    qreal m_revealWidth = kMinReveal;
    qreal m_fraction = 0;
    QVariantAnimation m_animation;
};
