#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The units of rakaat of one prayer.
class SalahRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SalahState")
public:
    enum Role { UnitRole = Qt::UserRole + 1, KindRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setPrayer(int prayer);

private:
    int m_prayer = 0;
};

// The salah guide's first page: a prayer chosen with the segments, its
// units listed, a tapped unit opening its step pager.
class SalahState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QStringList prayers READ prayers CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(SalahRowsModel *rows READ rows CONSTANT)

public:
    explicit SalahState(QObject *parent = nullptr);

    static QStringList prayers();
    int selectedIndex() const { return m_selected; }
    SalahRowsModel *rows() { return &m_rows; }

    // The segment at index i was chosen.
    Q_INVOKABLE void selectPrayer(int index);
    // The row was tapped: opens its steps.
    Q_INVOKABLE void openRow(int row);

signals:
    void screenChanged();
    void selectedIndexChanged();

private:
    QPointer<QQuickItem> m_screen;
    int m_selected = 0;
    SalahRowsModel m_rows;
};
