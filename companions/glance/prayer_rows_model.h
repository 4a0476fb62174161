#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The widget's five rows, Fajr to Isha: the prayer's name, its time text,
// its sound icon and whether it is the next prayer.
class PrayerRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, TimeRole, SoundIconRole, NextRole };

    struct Row
    {
        QString name;
        QString time;
        QString soundIcon;
        bool next = false;
    };

    explicit PrayerRowsModel(const QStringList &names, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Row &row(int i) const { return m_rows.at(i); }
    void setRow(int i, const QString &time, const QString &soundIcon, bool next);

private:
    QList<Row> m_rows;
};
