/*
 * Holds the rows the widget's view shows. Names are fixed at construction, and setRow changes the
 * rest, signalling the view only when something differs.
 */
#include "prayer_rows_model.h"

PrayerRowsModel::PrayerRowsModel(const QStringList &names, QObject *parent) : QAbstractListModel(parent)
{
    for (const QString &name : names)
        m_rows.append({name, QString(), QStringLiteral("icon_Sound_Off"), false});
}

int PrayerRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PrayerRowsModel::data(const QModelIndex &index, int role) const
{
    // An unset index or a row past the end gives an empty QVariant instead of an out-of-range
    // access.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return r.name;
    case TimeRole:
        return r.time;
    case SoundIconRole:
        return r.soundIcon;
    case NextRole:
        return r.next;
    default:
        return {};
    }
}

QHash<int, QByteArray> PrayerRowsModel::roleNames() const
{
    return {{NameRole, "name"}, {TimeRole, "time"}, {SoundIconRole, "soundIcon"}, {NextRole, "next"}};
}

void PrayerRowsModel::setRow(int i, const QString &time, const QString &soundIcon, bool next)
{
    Row &r = m_rows[i];
    // A refresh usually repeats the same values; returning here spares the view needless updates.
    if (r.time == time && r.soundIcon == soundIcon && r.next == next)
        return;
    r.time = time;
    r.soundIcon = soundIcon;
    r.next = next;
    // With no roles listed, a view treats every role of the row as changed. The index i must be an
    // existing row.
    emit dataChanged(index(i), index(i));
}
