/*
 * Serves the chat bubbles to QML through named roles, and takes each new state as a whole list
 * that setRows compares with the old one by row key, so that views are told only about the rows
 * that differ.
 */
#include "chat_rows_model.h"

#include "quran_ai_kit.h"

int ChatRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ChatRowData &row = m_rows[index.row()];
    switch (role) {
    case IndexRole:
        return row.index;
    case IsUserRole:
        return row.isUser;
    case TextRole:
        return row.text;
    case ShownTextRole:
        return row.isUser ? row.text : removeSpecialStrings(row.text);
    case AnimationKeyRole:
        return row.animationKey;
    case RowKeyRole:
        return row.key();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const
{
    return {{IndexRole, "rowIndex"},   {IsUserRole, "isUser"},           {TextRole, "rowText"},
            {ShownTextRole, "shownText"}, {AnimationKeyRole, "animationKey"}, {RowKeyRole, "rowKey"}};
}

// Counts the leading rows whose keys match, cuts the old tail, refreshes changed rows and appends
// the new tail. With old keys r0-0, r1-1 and new keys r0-0, r1-2, r2-0, same is 1: old row 1 is
// removed and rows 1 to 2 are inserted. A text change alone leaves the key equal, so it only emits
// dataChanged.
void ChatRowsModel::setRows(QList<ChatRowData> rows)
{
    qsizetype same = 0;
    while (same < m_rows.size() && same < rows.size() && m_rows[same].key() == rows[same].key())
        ++same;
    if (same < m_rows.size()) {
        // A row changed identity: the rows after it start afresh.
        beginRemoveRows({}, int(same), int(m_rows.size() - 1));
        m_rows.resize(same);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < same; ++i) {
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > same) {
        beginInsertRows({}, int(same), int(rows.size() - 1));
        for (qsizetype i = same; i < rows.size(); ++i)
            m_rows.append(rows[i]);
        endInsertRows();
    }
}
