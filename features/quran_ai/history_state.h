#pragma once

#include "chat_types.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcoro/qcorotask.h>

class CloudListenerHandle;
struct CloudQuerySnapshot;
struct CloudDocumentSnapshot;

// The rows of the history: one per room, newest last question first.
class HistoryRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by HistoryState")
public:
    enum Role { RoomIdRole = Qt::UserRole + 1, DateTextRole, LastQueryRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<MessageHistory> &rows);
    const QList<MessageHistory> &rows() const { return m_rows; }

private:
    QList<MessageHistory> m_rows;
};

// The history's date text: "March 5, 2024 | 2:07 PM" in US English
// whatever the application's language.
QString historyDateText(const QDateTime &date);

// Applies one snapshot of the user's rooms to the rows: removals, additions
// and changes in order, then rooms without a last question are dropped and
// the rest sorted newest last sync first. False when the snapshot holds no
// rooms at all (the rows are left as they were).
bool applyHistorySnapshot(QList<MessageHistory> &rows, const CloudQuerySnapshot &snapshot);

// The state of the chat history: the live list of the user's rooms,
// reopening and deleting them.
class HistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY routeArgsChanged)
    Q_PROPERTY(HistoryRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool isFromQuranAi READ isFromQuranAi NOTIFY routeArgsChanged)

public:
    explicit HistoryState(QObject *parent = nullptr);
    ~HistoryState() override;

    QVariant routeArgs() const { return m_isFromQuranAi; }
    void setRouteArgs(const QVariant &args);
    bool isFromQuranAi() const { return m_isFromQuranAi; }
    HistoryRowsModel *rows() { return &m_rows; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void remove(const QString &roomId);
    Q_INVOKABLE void back();

signals:
    void screenChanged();
    void routeArgsChanged();

private:
    bool shown() const { return !m_screen.isNull(); }
    void observe(const QString &uid);
    void redraw();
    QCoro::Task<void> reopen(QString roomId);
    QCoro::Task<void> deleteRoom(QString roomId);

    QPointer<QQuickItem> m_screen;
    bool m_isFromQuranAi = false;
    HistoryRowsModel m_rows;
    QList<MessageHistory> m_all;
    QSet<QString> m_hidden;
    std::unique_ptr<CloudListenerHandle> m_listener;
    bool m_started = false;
};
