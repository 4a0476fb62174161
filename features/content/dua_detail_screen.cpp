/*
 * Feeds a category's detail page: the route argument is normalised by DuaDetailArgs, each
 * supplication is converted to display texts, and the result goes into a flat list model that QML
 * reads through named roles.
 */
#include "dua_detail_screen.h"

#include "content_common.h"
#include "content_routes.h"
#include "core/navigation/route_args.h"
#include "services/fir_analytics.h"

int DuaTextsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DuaTextsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DuaTexts &row = m_rows.at(index.row());
    switch (role) {
    case NumberRole:
        // The number comes from the position, not from the data, so row 0 shows "01".
        return twoDigits(index.row() + 1);
    case ArabicRole:
        return row.arabic;
    case TransliterationRole:
        return row.transliteration;
    case MeaningRole:
        return row.meaning;
    default:
        return {};
    }
}

QHash<int, QByteArray> DuaTextsModel::roleNames() const
{
    return {{NumberRole, "number"}, {ArabicRole, "arabic"}, {TransliterationRole, "transliteration"},
            {MeaningRole, "meaning"}};
}

void DuaTextsModel::setRows(const QList<DuaTexts> &rows)
{
    // The whole list is swapped inside a model reset, so views discard their old rows instead of
    // reading stale indexes.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

DuaDetailState::DuaDetailState(QObject *parent)
    : QObject(parent)
{
}

DuaTexts DuaDetailState::textsOf(const QVariantMap &dua)
{
    auto textOf = [&](const char *key) {
        return RouteArgs::text(dua.value(QString::fromLatin1(key))).value_or(QString());
    };
    // The meaning skips the conversion, so any markup or character references in it reach the page
    // untouched.
    return {htmlToPlainText(textOf("arabic")), htmlToPlainText(textOf("transliteration")), textOf("meaning")};
}

void DuaDetailState::setRouteArgs(const QVariant &args)
{
    m_routeArgs = args;
    const DuaDetailArgs parsed = DuaDetailArgs::from(args);
    m_title = parsed.title;
    QList<DuaTexts> rows;
    for (const QVariant &dua : parsed.duas)
        rows.append(textsOf(dua.toMap()));
    m_rows.setRows(rows);
    // Sent last, so that a handler finds the title and the rows already in step with the new
    // argument.
    emit routeArgsChanged();
}

void DuaDetailState::start()
{
    // Repeated calls do nothing, so one state object logs one visit.
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("dua_detail_page_visit"));
}
