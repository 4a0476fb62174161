/*
 * Loads the kalima rows from the database once and opens a detail page for a chosen row. start()
 * launches the query and returns without waiting, so the model stays empty until loaded() is
 * emitted. open() reads the same rows that the model shows, so a row number from the view fits
 * both.
 */
#include "kalima_screen.h"
#include "base/log_categories.h"

#include "content_common.h"
#include "content_routes.h"
#include "core/app_database.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/route_args.h"
#include "core/screen_result.h"
#include "services/fir_analytics.h"

#include <QDebug>

int KalimaListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KalimaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows.at(index.row());
    switch (role) {
    case NumberRole:
        return KalimaScreenState::numberOf(row);
    case TitleRole:
        return RouteArgs::text(row.value(QStringLiteral("kalma_title"))).value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> KalimaListModel::roleNames() const
{
    return {{NumberRole, "number"}, {TitleRole, "title"}};
}

void KalimaListModel::setRows(const QList<QVariantMap> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

KalimaScreenState::KalimaScreenState(QObject *parent)
    : QObject(parent)
{
}

QString KalimaScreenState::numberOf(const QVariantMap &row)
{
    // An id that cannot be read as a number counts as 0.
    return twoDigits(RouteArgs::truncated(row.value(QStringLiteral("kalma_id"))).value_or(0));
}

void KalimaScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    // The returned task is dropped; the coroutine runs on by itself and may outlive this object.
    selectKalimas();
    FirAnalytics::logEvent(QStringLiteral("kalima_list_page_visit"));
}

QCoro::Task<void> KalimaScreenState::selectKalimas()
{
    // The coroutine's own weak reference to a flag that this object owns: it expires when the
    // object is destroyed during the wait.
    const std::weak_ptr<bool> alive = m_alive;
    QList<QVariantMap> rows;
    try {
        AppDatabase *db = co_await AppDatabase::instance();
        rows = db->query(QStringLiteral("SELECT * FROM kalma"));
    } catch (const std::exception &e) {
        qCWarning(lcContent).noquote() << QStringLiteral("KalimaScreen: ") + QString::fromUtf8(e.what());
        // After a failed query the list stays empty and loaded() is not emitted.
        co_return;
    }
    // No member may be touched after the wait before this check.
    if (alive.expired())
        co_return;
    m_rows.setRows(rows);
    emit loaded();
}

void KalimaScreenState::open(int row)
{
    const QList<QVariantMap> &rows = m_rows.rows();
    if (row < 0 || row >= rows.size())
        return;
    KalimaDetailArgs args;
    // Row 0 becomes index 1, which the detail page uses in the name of the sound.
    args.kalimaIndex = row + 1;
    args.kalima = rows.at(row);
    args.title = RouteArgs::text(args.kalima.value(QStringLiteral("kalma_title"))).value_or(QString());
    QObject *opened = AppRoutes::instance().pushOnRoot(
        RoutePage::of(QStringLiteral("features/content/KalimaDetailScreen.qml"), QVariant::fromValue(args)), false);
    if (auto *result = qobject_cast<ScreenResult *>(opened)) {
        // Coming back counts as another visit, which start() would not log a second time. With
        // this as context the connection ends if the list is destroyed first.
        connect(result, &ScreenResult::completed, this,
                [] { FirAnalytics::logEvent(QStringLiteral("kalima_list_page_visit")); });
    }
}
