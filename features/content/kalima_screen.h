#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <memory>

// The rows of the kalima list: number (kalma_id, two digits) and title.
class KalimaListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by KalimaScreenState")
public:
    enum Role { NumberRole = Qt::UserRole + 1, TitleRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<QVariantMap> &rows);
    const QList<QVariantMap> &rows() const { return m_rows; }

private:
    QList<QVariantMap> m_rows;
};

// The state of the kalima list: the rows of the table kalma in the
// database's order; a tap opens the kalima with its position from 1.
class KalimaScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(KalimaListModel *rows READ rows CONSTANT)

public:
    explicit KalimaScreenState(QObject *parent = nullptr);
    KalimaListModel *rows() { return &m_rows; }

    // The number shown for a row: kalma_id as an integer (0 when absent).
    static QString numberOf(const QVariantMap &row);

    Q_INVOKABLE void start();
    Q_INVOKABLE void open(int row);

signals:
    void screenChanged();
    void loaded();

private:
    QCoro::Task<void> selectKalimas();

    QPointer<QQuickItem> m_screen;
    KalimaListModel m_rows;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
