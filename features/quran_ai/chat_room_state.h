#pragma once

#include "chat_manager.h"
#include "chat_rows_model.h"
#include "chat_types.h"
#include "quran_ai_routes.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

// The state of the assistant's chat room: the conversation shown, the
// conversation sent, the stored rows of a reopened room, the input flags and
// the typewriter's bookkeeping.
class ChatRoomState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY argsChanged)
    Q_PROPERTY(ChatRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool waiting READ waiting NOTIFY inputChanged)
    Q_PROPERTY(bool fieldLocked READ fieldLocked NOTIFY inputChanged)
    Q_PROPERTY(bool typing READ typing NOTIFY inputChanged)
    Q_PROPERTY(bool showsHistoryButton READ showsHistoryButton NOTIFY argsChanged)
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    static inline const QString kQuranInstruction = QStringLiteral("You are an Quran Assistance");
    static inline const QString kIslamInstruction = QStringLiteral("You are an isalmic religion Assistance");

    explicit ChatRoomState(QObject *parent = nullptr);
    ~ChatRoomState() override;

    QVariant routeArgs() const { return QVariant::fromValue(m_args); }
    void setRouteArgs(const QVariant &args);
    ChatRowsModel *rows() { return &m_rows; }
    bool waiting() const { return m_waiting; }
    bool fieldLocked() const { return m_fieldLocked; }
    bool typing() const { return m_typing; }
    bool showsHistoryButton() const { return !m_args.isfromHistroy; }
    QString fieldText() const { return m_fieldText; }
    // The field's input filter: while the field is empty, an edit that
    // starts with a space is refused (the field stays empty).
    void setFieldText(const QString &text);
    // Why the last message could not be sent or answered (no network, no
    // assistant in this build, the assistant's error), shown with a retry
    // and nowhere else; empty otherwise.
    QString failure() const;

    // The screen has been shown (called after its first frame).
    Q_INVOKABLE void start();
    Q_INVOKABLE void send();
    // Sends the message that could not be sent, or asks again for the
    // answer that did not come.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void copy(int index);
    Q_INVOKABLE void share(int index);
    // The typewriter's bookkeeping: true once for a key not started yet.
    Q_INVOKABLE bool claimAnimation(int key);
    // A bubble started or stopped typing; applied after the current frame
    // unless now.
    Q_INVOKABLE void reportTyping(bool typing, bool now = false);
    Q_INVOKABLE void typingTick() { emit scrollToEnd(false); }

    const QList<Message> &displayList() const { return m_display; }
    const QList<Message> &context() const { return m_context; }
    const QList<MessageHistory> &storedRows() const { return m_stored; }
    bool isReopened() const { return m_args.isAssitacneHistory == QStringLiteral("1"); }
    // The text copied or shared for a row.
    QString rowText(int index) const;

signals:
    void screenChanged();
    void argsChanged();
    void inputChanged();
    void fieldTextChanged();
    void failureChanged();
    void scrollToEnd(bool animated);
    void hideKeyboard();

private:
    bool shown() const { return !m_screen.isNull(); }
    void setWaiting(bool on);
    void unlockInput();
    void rebuildRows();
    QString assistancePlaceholder() const;
    bool isInstruction(const QString &text) const;
    void removeInstructionTexts();
    void alert(const QString &message);
    enum class Failure { None, Offline, NotSetUp, Answer };
    void setFailure(Failure failure, const QString &error = {});
    // False, with the failure set, when the assistant cannot be reached:
    // no address in this build, or no network.
    QCoro::Task<bool> canReachAssistant();
    // Stores a question or an answer, in the assistance form in that mode.
    QCoro::Task<ChatOutcome> storeTurn(Chatroom room, const QString &text, bool question) const;

    QCoro::Task<void> fetchRoom();
    // Clears the last failure, shows the wait and checks that the assistant
    // can be reached; false (the question kept for the field) when not.
    QCoro::Task<bool> beginAsking(QString question);
    QCoro::Task<void> askInNewRoom(QString question);
    QCoro::Task<void> askInReopenedRoom(QString question);
    // Asks for the answer to the conversation; unless reachable, checks
    // first that the assistant can be reached.
    QCoro::Task<void> getAnswer(bool reachable = false);
    QCoro::Task<void> updateLastQuery();
    QCoro::Task<bool> ensureAssistanceRoom();
    QCoro::Task<void> confirmExit();
    QCoro::Task<void> historyFlow();

    QPointer<QQuickItem> m_screen;
    ChatRoomArgs m_args;
    ChatRowsModel m_rows;
    QList<Message> m_display;
    QList<Message> m_context;
    QList<MessageHistory> m_stored;
    bool m_keepsRows = false;
    std::optional<qsizetype> m_newestAnswer;
    bool m_newestAnimated = false;
    int m_animationCounter = 0;
    QSet<int> m_startedKeys;
    bool m_waiting = false;
    bool m_fieldLocked = false;
    bool m_typing = false;
    bool m_started = false;
    QString m_fieldText;
    Failure m_failure = Failure::None;
    QString m_failureError;
    // What a retry does: send this question (it never reached the
    // conversation), or, when empty, ask again for the answer.
    QString m_unsent;
};
