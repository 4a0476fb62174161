#pragma once

#include "features/tools/zakat/zakat_db.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ScreenResult;

// The saved zakat records in the order the database returned them, with
// their two lines and date as shown.
class ZakatRecordsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ZakatCalculatorState")
public:
    enum Role { IdRole = Qt::UserRole + 1, TotalLineRole, DueLineRole, DateRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(QList<ZakatRecord> records);
    const QList<ZakatRecord> &records() const { return m_records; }
    // Every row's texts again (language change).
    void refreshTexts();

    // The date a record shows: its stamp with "/" read as "-", day first;
    // empty when the stamp is not a real date.
    static QString dateText(const ZakatRecord &record);

private:
    QList<ZakatRecord> m_records;
};

// The zakat records list: migrates and reloads whenever it appears (also
// after the form closes), opens the form to add or edit, deletes by swipe.
class ZakatCalculatorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(ZakatRecordsModel *records READ records CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit ZakatCalculatorState(QObject *parent = nullptr);

    ZakatRecordsModel *records() { return &m_records; }
    bool empty() const { return m_records.rowCount() == 0; }

    // The page was created: the first appearance.
    Q_INVOKABLE void start();
    // The add button (no record) and a row tap (that record).
    Q_INVOKABLE void add();
    Q_INVOKABLE void openRow(int row);
    // The swipe row's delete, by the record's id; completes when done.
    Q_INVOKABLE ScreenResult *deleteRecord(const QVariant &zakatId);

    QCoro::Task<void> appear();
    QCoro::Task<void> _selectZakats();
    QCoro::Task<void> _deleteZakatRecord(QVariant zakatId);

signals:
    void screenChanged();
    void changed();

private:
    void open(const QVariantMap &record, bool edit);
    QCoro::Task<void> reappearAfter(QObject *opened);
    QCoro::Task<void> runDelete(QVariant zakatId, QPointer<ScreenResult> done);

    QPointer<QQuickItem> m_screen;
    ZakatRecordsModel m_records;
};
