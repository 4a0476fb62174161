#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of the chat room: its position in the room's row source, whether
// it is the user's, its stored text and its animation key (0: none).
struct ChatRowData
{
    int index = 0;
    bool isUser = false;
    QString text;
    int animationKey = 0;

    // The bubble's identity: "r<index>-<key>".
    QString key() const { return QStringLiteral("r%1-%2").arg(index).arg(animationKey); }
    bool operator==(const ChatRowData &other) const = default;
};

// The rows of the chat room. A rebuild that keeps the leading rows' keys
// updates those rows in place and adds the rest, so a bubble that is typing
// keeps its state.
class ChatRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ChatRoomState")
public:
    enum Role { IndexRole = Qt::UserRole + 1, IsUserRole, TextRole, ShownTextRole, AnimationKeyRole, RowKeyRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatRowData> &rows() const { return m_rows; }
    void setRows(QList<ChatRowData> rows);

private:
    QList<ChatRowData> m_rows;
};
