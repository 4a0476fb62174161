#pragma once

#include "base/ordered_json.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The rows of the alarm list: one per stored record, in stored order.
class AlarmListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AlarmScreenState")

public:
    enum Role { TitleRole = Qt::UserRole + 1, TimeRole, DaysRole, KeyRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<OrderedJsonObject> &records() const { return m_records; }
    void reset(const QList<OrderedJsonObject> &records);
    void append(const OrderedJsonObject &record);
    void replace(int row, const OrderedJsonObject &record);
    void remove(int row);

private:
    QList<OrderedJsonObject> m_records;
};

// The alarm list screen: its records, the open-row mark of the swipe rows,
// adding (up to ten), editing and deleting. The view opens the editor and
// shows the limit alert on this state's requests and hands the editor's
// result back.
class AlarmScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AlarmListModel *alarms READ alarms CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int openRow READ openRow WRITE setOpenRow NOTIFY openRowChanged)
    Q_PROPERTY(QColor theme READ theme NOTIFY themeChanged)

public:
    static constexpr int kMaxAlarms = 10;

    explicit AlarmScreenState(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { start(); }

    AlarmListModel *alarms() { return &m_model; }
    int count() const { return m_model.rowCount(); }
    // The row whose delete button is uncovered, -1 for none.
    int openRow() const { return m_openRow; }
    void setOpenRow(int row);
    QColor theme() const;

    // Loads the list and logs the visit (once).
    Q_INVOKABLE void start();
    // The add button.
    Q_INVOKABLE void add();
    // A tap on a row.
    Q_INVOKABLE void edit(int row);
    // The editor closed: row -1 for a new alarm; result is the saved record
    // as JSON text, or nothing after the back button.
    Q_INVOKABLE void editorClosed(int row, const QVariant &result);
    // The delete button of an opened row.
    Q_INVOKABLE void remove(int row);
    // The keyboard's Delete on a row: asks first (over the window of
    // context), then removes the alarm that was on that row.
    Q_INVOKABLE void askRemove(QQuickItem *context, int row);

signals:
    void countChanged();
    void openRowChanged();
    void themeChanged();
    // Open the editor: row -1 for a new alarm.
    void editorRequested(int row);
    void alertRequested(const QString &title, const QString &message, const QString &button);

private:
    QCoro::Task<void> confirmThenRemove(QPointer<QQuickItem> context, QString identifier);

    AlarmListModel m_model;
    int m_openRow = -1;
    bool m_started = false;
};
