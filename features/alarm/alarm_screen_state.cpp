/*
 * Keeps the alarm list on screen in step with the stored one. start() loads the records into the
 * model. Adding and editing go out as editorRequested() and come back through editorClosed(),
 * which updates only the model because the editor has already stored its list. remove() changes
 * the model first and then stores what is left. Deletion waits for a confirmation, so the alarm is
 * tracked by identifier rather than by row.
 */
#include "alarm_screen_state.h"

#include "alarm_record.h"
#include "alarm_store.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/tools/tools_alert.h"
#include "services/fir_analytics.h"
#include "services/notification_service.h"

using namespace Qt::StringLiterals;

int AlarmListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant AlarmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_records.size())
        return {};
    const OrderedJsonObject &record = m_records[index.row()];
    switch (role) {
    case TitleRole:
        return AlarmRecord::title(record);
    case TimeRole:
        return AlarmRecord::text(record.value(QLatin1String(AlarmRecord::kTime)));
    case DaysRole: {
        QVariantList days;
        // Always seven entries, even when the record stores fewer; the missing ones are off.
        for (int i = 0; i < 7; ++i)
            days << AlarmRecord::isDayOn(record, i);
        return days;
    }
    case KeyRole: {
        const QString identifier = AlarmRecord::identifier(record);
        // A record without an identifier is keyed by its row number, so the view never gets an
        // empty key.
        return identifier.isEmpty() ? QString::number(index.row()) : identifier;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> AlarmListModel::roleNames() const
{
    return {{TitleRole, "title"}, {TimeRole, "time"}, {DaysRole, "days"}, {KeyRole, "key"}};
}

void AlarmListModel::reset(const QList<OrderedJsonObject> &records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

void AlarmListModel::append(const OrderedJsonObject &record)
{
    // The bounds are the first and last new row, counted before the append: with three records
    // both are 3.
    beginInsertRows({}, int(m_records.size()), int(m_records.size()));
    m_records.append(record);
    endInsertRows();
}

void AlarmListModel::replace(int row, const OrderedJsonObject &record)
{
    if (row < 0 || row >= m_records.size())
        return;
    m_records[row] = record;
    // No roles are named, which tells views that all of them may have changed.
    emit dataChanged(index(row), index(row));
}

void AlarmListModel::remove(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    beginRemoveRows({}, row, row);
    m_records.removeAt(row);
    endRemoveRows();
}

AlarmScreenState::AlarmScreenState(QObject *parent)
    : QObject(parent)
{
    // These three signals cover each way the count can change. replace() emits dataChanged, which
    // leaves the count alone and is not connected.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &AlarmScreenState::countChanged);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &AlarmScreenState::countChanged);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &AlarmScreenState::countChanged);
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &AlarmScreenState::themeChanged);
}

void AlarmScreenState::setOpenRow(int row)
{
    if (row == m_openRow)
        return;
    m_openRow = row;
    emit openRowChanged();
}

QColor AlarmScreenState::theme() const
{
    return Prefs::instance().themeInk();
}

void AlarmScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_model.reset(AlarmStore::load());
    FirAnalytics::logEvent(u"alarms_page_visit"_s);
}

void AlarmScreenState::add()
{
    setOpenRow(-1);
    // The limit itself is already full: at kMaxAlarms the alert is shown and no editor opens.
    if (count() >= kMaxAlarms) {
        const L10n &l10n = L10n::instance();
        emit alertRequested(l10n.tr(u"Velquor"_s),
                            u"You riched to maximum limit of alarm, Please remove any previous one."_s,
                            l10n.tr(u"Ok"_s));
        return;
    }
    // -1 is no row, so editorClosed() appends the result if the view hands the same number back.
    emit editorRequested(-1);
}

void AlarmScreenState::edit(int row)
{
    setOpenRow(-1);
    if (row >= 0 && row < count())
        emit editorRequested(row);
}

void AlarmScreenState::editorClosed(int row, const QVariant &result)
{
    if (result.metaType().id() != QMetaType::QString)
        return; // closed with the back button
    const std::optional<QVariant> value = OrderedJson::read(result.toString().toUtf8());
    // Text that is not JSON, or JSON that is not an object, leaves the model untouched.
    if (!value || value->metaType() != QMetaType::fromType<OrderedJsonObject>())
        return;
    const OrderedJsonObject record = value->value<OrderedJsonObject>();
    // Follows the editor's own rule: a row inside the list is replaced, and -1 or a row past the
    // end is appended.
    if (row >= 0 && row < count())
        m_model.replace(row, record);
    else
        m_model.append(record);
}

void AlarmScreenState::remove(int row)
{
    setOpenRow(-1);
    if (row < 0 || row >= count())
        return;
    // Read before the row goes, since the notifications are found by the identifier in this
    // record.
    const OrderedJsonObject record = m_model.records().at(row);
    NotificationService::deleteAlarmNotification(AlarmRecord::identifier(record));
    m_model.remove(row);
    AlarmStore::save(m_model.records());
    if (count() == 0) {
        // Every pending request goes, then the prayer reminders and the
        // daily verses (when they are on) come back; the queue runs these
        // in this order.
        NotificationService::removeAllPending();
        NotificationService::reschedulePrayerNotifications();
        NotificationService::setQuranNotification(true);
    }
}

void AlarmScreenState::askRemove(QQuickItem *context, int row)
{
    // Passes the identifier because rows may shift while the question is open.
    if (row >= 0 && row < count())
        confirmThenRemove(context, AlarmRecord::identifier(m_model.records().at(row)));
}

// The parameters are taken by value: the coroutine's frame then owns them across the wait, where a
// reference could outlive its target.
QCoro::Task<void> AlarmScreenState::confirmThenRemove(QPointer<QQuickItem> context, QString identifier)
{
    // This object may be destroyed during the wait. The pointer then reads as null, and no member
    // may be touched after that.
    QPointer<AlarmScreenState> self(this);
    const bool confirmed = co_await confirmDelete(context);
    if (!self || !confirmed)
        co_return;
    // The alarm asked about, wherever its row is now.
    const QList<OrderedJsonObject> &records = m_model.records();
    // If the alarm has gone in the meantime, the loop finds nothing and nothing is deleted.
    for (int row = 0; row < records.size(); ++row) {
        if (AlarmRecord::identifier(records.at(row)) == identifier) {
            // remove() alters the list that records refers to, so the loop must end right after
            // it.
            remove(row);
            co_return;
        }
    }
}
