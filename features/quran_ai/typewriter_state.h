#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class ChatRoomState;

// The typewriter of one answer bubble: the newest answer appears one
// user-perceived character per tick (about 30 a second); any other answer,
// or one whose typing already started in this room (a bubble made again
// after scrolling back), shows whole at once.
class TypewriterState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ChatRoomState *room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int animationKey READ animationKey WRITE setAnimationKey NOTIFY animationKeyChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownTextChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr std::chrono::milliseconds kTick{33};

    explicit TypewriterState(QObject *parent = nullptr);
    ~TypewriterState() override;

    ChatRoomState *room() const { return m_room; }
    void setRoom(ChatRoomState *room)
    {
        m_room = room;
        emit roomChanged();
    }
    QString text() const { return m_text; }
    void setText(const QString &text);
    int animationKey() const { return m_key; }
    void setAnimationKey(int key);
    QString shownText() const { return m_shown; }
    bool running() const { return m_timer.isActive(); }
    int ticks() const { return m_ticks; }

    void classBegin() override {}
    void componentComplete() override;
    // One tick of the timer (also for tests).
    void tick();

signals:
    void roomChanged();
    void textChanged();
    void animationKeyChanged();
    void shownTextChanged();
    void runningChanged();

private:
    void show(const QString &text);
    void stop();

    QPointer<ChatRoomState> m_room;
    QString m_text;
    int m_key = 0;
    QString m_shown;
    QList<qsizetype> m_ends;
    qsizetype m_position = 0;
    int m_ticks = 0;
    bool m_complete = false;
    QTimer m_timer;
};
