#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The day list's rows ("WatchCell"): the entry's name, its time and how the
// row is set off.
class PrayerCellModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, TimeRole, StyleRole };
    // Plain: another day, the highlight colour behind the interface's text
    // colours; Today: highlight behind white texts; Next: white behind
    // texts in the highlight colour.
    enum class Style { Plain, Today, Next };
    Q_ENUM(Style)

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QStringList &titles, const QStringList &times, int nextRow, bool today);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title(int row) const { return m_titles.value(row); }
    QString time(int row) const { return m_times.value(row); }
    Style style(int row) const;

private:
    QStringList m_titles;
    QStringList m_times;
    int m_nextRow = -1;
    bool m_today = false;
};
