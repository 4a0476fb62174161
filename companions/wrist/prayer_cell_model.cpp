/*
 * Serves the day list to a view from two parallel lists. The titles decide the number of rows,
 * while the times and the style are looked up by row.
 */
#include "prayer_cell_model.h"

void PrayerCellModel::setRows(const QStringList &titles, const QStringList &times, int nextRow, bool today)
{
    beginResetModel();
    m_titles = titles;
    m_times = times;
    m_nextRow = nextRow;
    m_today = today;
    endResetModel();
}

int PrayerCellModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

PrayerCellModel::Style PrayerCellModel::style(int row) const
{
    if (!m_today)
        return Style::Plain;
    // A next row of -1 matches no row, so the whole day is then styled Today.
    return row == m_nextRow ? Style::Next : Style::Today;
}

QVariant PrayerCellModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_titles.size())
        return {};
    switch (role) {
    case TitleRole:
        return m_titles.at(index.row());
    case TimeRole:
        // value() gives an empty text when there are fewer times than titles.
        return m_times.value(index.row());
    case StyleRole:
        // Passed as a plain number, which QML can compare directly.
        return int(style(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> PrayerCellModel::roleNames() const
{
    return {{TitleRole, "title"}, {TimeRole, "time"}, {StyleRole, "rowStyle"}};
}
