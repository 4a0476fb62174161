/*
 * Loads the saved records into a list model and runs the flows around that list: opening the form,
 * reloading when it closes, and deleting. start and the closing of the form both lead to appear,
 * which migrates the table, reads it through _selectZakats and then reports lost records.
 * Migration comes first so that the read sees added columns. The flows are coroutines, so those
 * that use members after a wait hold a QPointer to the state and check it first.
 */
#include "zakat_calculator_state.h"
#include "base/log_categories.h"

#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "features/tools/tools_alert.h"
#include "features/tools/tools_kit.h"
#include "features/tools/tools_routes.h"
#include "features/tools/zakat/add_zakat_state.h"
#include "features/tools/zakat/zakat_format.h"
#include "services/fir_analytics.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

int ZakatRecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QString ZakatRecordsModel::dateText(const ZakatRecord &record)
{
    QString stamp = record.timeStamp;
    // Works on a copy, since replace changes the string in place: 05/03/2024 becomes 05-03-2024
    // before the conversion. A stamp the conversion rejects gives an empty text.
    stamp.replace(u'/', u'-');
    return convertZakatDate(stamp).value_or(QString());
}

QVariant ZakatRecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const ZakatRecord &record = m_records[index.row()];
    const L10n &l10n = L10n::instance();
    switch (role) {
    case IdRole:
        return record.zakatId;
    case TotalLineRole:
        // A damaged record puts its notice in this line and leaves the due line empty, because
        // readZakats has cleared both amounts.
        if (record.damaged)
            return l10n.tr(u"zakat_record_damaged"_s);
        return l10n.tr(u"total_assets"_s) + u": "_s + record.totalAssets;
    case DueLineRole:
        if (record.damaged)
            return QString();
        return l10n.tr(u"zakat_due"_s) + u": "_s + record.zakatAmount;
    case DateRole:
        return dateText(record);
    default:
        return {};
    }
}

QHash<int, QByteArray> ZakatRecordsModel::roleNames() const
{
    return {{IdRole, "zakatId"}, {TotalLineRole, "totalLine"}, {DueLineRole, "dueLine"}, {DateRole, "dateText"}};
}

void ZakatRecordsModel::setRecords(QList<ZakatRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void ZakatRecordsModel::refreshTexts()
{
    // An empty list has no last row, so there would be no valid range to announce.
    if (!m_records.isEmpty())
        emit dataChanged(index(0), index(int(m_records.size()) - 1));
}

ZakatCalculatorState::ZakatCalculatorState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] { m_records.refreshTexts(); });
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, [this] {
        if (m_screen)
            m_records.refreshTexts();
    });
}

void ZakatCalculatorState::start()
{
    appear();
}

QCoro::Task<void> ZakatCalculatorState::appear()
{
    // The object can be destroyed while a step waits; this pointer then turns null, where "this"
    // would dangle.
    QPointer<ZakatCalculatorState> self(this);
    try {
        co_await ZakatDb::checkAndMigrateDatabase();
    } catch (const std::exception &error) {
        // A failed migration is only logged; the list is still read with the columns the table
        // has.
        qCInfo(lcTools).noquote() << "Zakat migrate: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    co_await _selectZakats();
    if (!self)
        co_return;
    FirAnalytics::logEvent(u"zakat_page_visit"_s);
    // A repair of the user's records that could not recover all of them is
    // told once, with how many were lost, on the screen that shows them.
    if (!self->m_screen)
        co_return;
    // The screen is checked before this call, so the count is not taken when there is nowhere to
    // show it. A positive value is put into the text as the number lost; a negative one selects
    // the text without a number.
    if (const qint64 lost = AppDatabase::takeUnrecoveredRecords(); lost != 0) {
        const L10n &l10n = L10n::instance();
        const QString text = lost > 0 ? l10n.tr(u"user_records_not_recovered"_s).arg(lost)
                                       : l10n.tr(u"user_data_partly_unreadable"_s);
        co_await presentAlert(self->m_screen, QString(), text);
    }
}

QCoro::Task<void> ZakatCalculatorState::_selectZakats()
{
    QPointer<ZakatCalculatorState> self(this);
    QList<ZakatRecord> records;
    try {
        records = co_await ZakatDb::selectZakats();
    } catch (const std::exception &error) {
        qCInfo(lcTools).noquote() << "Zakat select: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_records.setRecords(std::move(records));
    emit changed();
}

void ZakatCalculatorState::open(const QVariantMap &record, bool edit)
{
    AddZakatArgs args;
    args.dict = record;
    // add passes an empty map, which marks the arguments as carrying no record.
    args.hasDict = !record.isEmpty();
    args.edit = edit;
    reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::addZakat, true, QVariant::fromValue(args)));
}

QCoro::Task<void> ZakatCalculatorState::reappearAfter(QObject *opened)
{
    QPointer<ZakatCalculatorState> self(this);
    co_await untilClosed(opened);
    if (self && self->m_screen)
        co_await self->appear();
}

void ZakatCalculatorState::add()
{
    open({}, false);
}

void ZakatCalculatorState::openRow(int row)
{
    if (row < 0 || row >= m_records.records().size())
        return;
    // The form would show the damaged values as amounts; the record can
    // only be deleted.
    if (m_records.records()[row].damaged)
        return;
    open(m_records.records()[row].toMap(), true);
}

ScreenResult *ZakatCalculatorState::deleteRecord(const QVariant &zakatId)
{
    // Owned by the state and destroyed with it, which is why runDelete holds it through a
    // QPointer.
    auto *done = new ScreenResult(this);
    runDelete(zakatId, done);
    return done;
}

QCoro::Task<void> ZakatCalculatorState::runDelete(QVariant zakatId, QPointer<ScreenResult> done)
{
    co_await _deleteZakatRecord(zakatId);
    // True means the attempt is over, also after a delete that failed.
    if (done)
        done->complete(true);
}

QCoro::Task<void> ZakatCalculatorState::_deleteZakatRecord(QVariant zakatId)
{
    QPointer<ZakatCalculatorState> self(this);
    bool ok = false;
    // Goes through text so that a number and its decimal string both work: "12" gives 12. Text
    // that is no integer ends as id 0.
    qint64 id = zakatId.toString().toLongLong(&ok);
    if (!ok)
        id = 0;
    bool removed = true;
    try {
        co_await ZakatDb::remove(id);
    } catch (const std::exception &error) {
        qCInfo(lcTools).noquote() << "Zakat delete: " + QString::fromUtf8(error.what());
        removed = false;
    }
    if (!self)
        co_return;
    if (!removed) {
        // The row stays in the list, and the user learns why.
        co_await _selectZakats();
        if (self && self->m_screen)
            co_await presentAlert(self->m_screen, L10n::instance().tr(u"zakat_calculator"_s),
                                  L10n::instance().tr(u"zakat_delete_failed"_s));
        co_return;
    }
    co_await _selectZakats();
    // Reached only when the delete did not throw. It uses no member, so the state is not checked
    // again after the reload.
    FirAnalytics::logEvent(u"zakat_delete_click"_s);
}
