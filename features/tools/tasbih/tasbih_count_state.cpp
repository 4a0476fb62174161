/*
 * Connects a counter page to one stored tasbih. The route's list index is turned into an id once,
 * and the record is looked up by that id from then on. Counter changes come in through
 * didUpdateCount and are written to the store as steps; store changes come back through show.
 * m_shown, the progress last shown, links the two directions and has to be kept in step with what
 * the counter displays.
 */
#include "tasbih_count_state.h"
#include "tasbih_counter_state.h"

#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "features/tools/tools_alert.h"
#include "platform/clock.h"
#include "services/fir_analytics.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"

using namespace Qt::StringLiterals;

TasbihCountState::TasbihCountState(QObject *parent) : QObject(parent)
{
    // The record may change under the page (another device counted on it):
    // the counter shows it as it is now.
    connect(&TasbihManager::shared().dataUpdated, &CounterNotifier::changed, this, [this] {
        if (m_started)
            show();
    });
}

TasbihCountState::~TasbihCountState()
{
    SyncService::uploadLocalData(); // not awaited
}

QString TasbihCountState::ddMMMyyyy(const QDate &date)
{
    // Fixed English names keep the text independent of the device's language. The date must be
    // valid, as its month indexes this table.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QChar zero(u'0');
    return u"%1-%2-%3"_s.arg(date.day(), 2, 10, zero)
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year(), 4, 10, zero);
}

void TasbihCountState::setRouteArgs(const QVariant &args)
{
    m_index = tasbihCountIndex(args);
    const QList<TasbihModel> &list = TasbihManager::shared().tasbihs();
    // An index outside the list leaves the id empty; position() then finds nothing, and noteGone()
    // does not report a record that was never there.
    m_id = m_index >= 0 && m_index < list.size() ? list[m_index].id : QString();
    emit changed();
}

void TasbihCountState::setCounter(TasbihCounterState *counter)
{
    if (counter == m_counter)
        return;
    // Without this a replaced counter would go on writing its counts to the record.
    if (m_counter)
        disconnect(m_counter, nullptr, this, nullptr);
    m_counter = counter;
    if (m_counter)
        connect(m_counter, &TasbihCounterState::updated, this, &TasbihCountState::didUpdateCount);
    emit changed();
}

std::optional<int> TasbihCountState::position() const
{
    if (m_id.isEmpty())
        return std::nullopt;
    const QList<TasbihModel> &list = TasbihManager::shared().tasbihs();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == m_id)
            return i;
    return std::nullopt;
}

// The pointer leads into the manager's list, so look the record up again after a change to the
// list instead of keeping it.
TasbihModel *TasbihCountState::record() const
{
    const std::optional<int> at = position();
    return at ? &TasbihManager::shared().tasbihs()[*at] : nullptr;
}

void TasbihCountState::start()
{
    if (m_started)
        return;
    // Set before the load, so that store changes reported from here on reach show().
    m_started = true;
    refreshData(true);
    FirAnalytics::logEvent(u"tasbih_detail_page_visit"_s);
}

void TasbihCountState::refreshData(bool initial)
{
    TasbihModel *found = record();
    if (!found)
        return; // the counter keeps its defaults
    // Copied before updateTasbih, because found points into the list which that call may change.
    const int count = found->currentCount;
    const int target = found->target;
    const QString title = L10n::instance().tr(found->title);
    found->lastRecited = ddMMMyyyy(Clock::instance().now().date());
    TasbihManager::shared().updateTasbih(*found);
    const TasbihModel *written = record();
    int round = written ? written->round : 1;
    // Rounds are counted from 1, so a stored 0 is shown as the first round.
    if (round == 0)
        round = 1;
    Q_UNUSED(initial); // the counter starts on its defaults, so the first load applies like later ones
    if (m_counter) {
        m_counter->apply(count, round, target, title);
        // The baseline for didUpdateCount: it must match the values just applied, or the next
        // count would add a wrong number of steps.
        m_shown = TasbihModel::create(title, target, {}, count, round).progress();
    }
}

void TasbihCountState::noteGone()
{
    // Reported once only, and not for a page that had no record to begin with.
    if (m_gone || m_id.isEmpty())
        return;
    m_gone = true;
    emit goneChanged();
}

void TasbihCountState::show()
{
    const TasbihModel *found = record();
    if (!found)
        noteGone();
    if (!found || !m_counter)
        return;
    int round = found->round == 0 ? 1 : found->round;
    const QString title = L10n::instance().tr(found->title);
    // The page's own counts also come back as store changes; equal values are not applied to the
    // counter again.
    if (found->currentCount == m_counter->count() && round == m_counter->round() && found->target == m_counter->target()
        && title == m_counter->title())
        return;
    m_counter->apply(found->currentCount, round, found->target, title);
    m_shown = found->progress();
}

// The steps the counter made since it last showed the record are added to
// the record as it is now: a count made on another device meanwhile stays.
void TasbihCountState::didUpdateCount(int count, int round)
{
    TasbihModel *found = record();
    if (!found) {
        noteGone();
        return;
    }
    const int target = m_counter ? m_counter->target() : found->target;
    // Full rounds plus the current count: round 2, target 33 and count 5 give 33 + 5 = 38.
    // Computed in 64 bits, as the product may exceed an int.
    const qint64 shown = qint64(std::max(round, 1) - 1) * target + count;
    const qint64 steps = shown - m_shown;
    // Stored before the write, since a show() set off by it sets m_shown itself and must not be
    // overwritten afterwards.
    m_shown = shown;
    TasbihModel model = *found;
    model.round = 1;
    // With 37 shown before, 38 now and a record that meanwhile stands at 40, one step is added to
    // make 41. Steps are negative when counting back, hence the floor of 0. The whole progress
    // goes in as round 1, for normalize() to sort out.
    model.currentCount = int(std::max<qint64>(0, found->progress() + steps));
    model.normalize();
    TasbihManager::shared().updateTasbih(model);
    if (!TasbihManager::shared().lastChangeKept())
        presentAlert(m_screen, QString(), Prefs::refusedChangeMessage()); // not awaited
    show(); // what is stored, also when the count was refused
}

void TasbihCountState::edit()
{
    AppRoutes::instance().present(m_screen, AppRoute::addTasbih, QVariant::fromValue(editArgs()));
}

AddTasbihArgs TasbihCountState::editArgs()
{
    const std::optional<int> at = position();
    AddTasbihArgs args;
    args.edit = true;
    args.index = at.value_or(TasbihManager::shared().tasbihs().size()); // gone: the editor adds nothing
    // The editor may call back after this page is gone: the record is still written, and only the
    // refresh is skipped.
    QPointer<TasbihCountState> self(this);
    args.onSave = [self](const QVariantMap &map) {
        if (std::optional<TasbihModel> updated = TasbihModel::fromDictionary(map)) {
            TasbihManager::shared().updateTasbih(*updated);
            // False makes the editor stay open with its alert, and the counter keeps what it
            // shows.
            if (!TasbihManager::shared().lastChangeKept())
                return false;
            if (self)
                self->refreshData(false);
        }
        return true;
    };
    return args;
}
