/*
 * Turns a route argument into the pages of a step pager. Setting the argument parses it,
 * translates the row title, refills the step model and only then emits one signal, so bindings
 * read values that belong together. The model serves each row from three parallel lists.
 */
#include "salah_detail_state.h"

#include "core/l10n.h"
#include "education_kit.h"
#include "education_routes.h"
#include "services/fir_analytics.h"

using namespace Qt::StringLiterals;

int SalahStepsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_data.count();
}

QVariant SalahStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_data.count())
        return {};
    const int i = index.row();
    switch (role) {
    case TitleRole:
        return m_data.titles[i];
    case ImageRole:
        return m_data.images[i];
    case DescriptionRole:
        return m_data.descriptions[i];
    case StyledRole:
        return boldAttributedHtml(m_data.descriptions[i]);
    default:
        return {};
    }
}

QHash<int, QByteArray> SalahStepsModel::roleNames() const
{
    return {{TitleRole, "title"}, {ImageRole, "image"}, {DescriptionRole, "description"}, {StyledRole, "styled"}};
}

void SalahStepsModel::setData(const SalahData &data)
{
    beginResetModel();
    m_data = data;
    endResetModel();
}

void SalahDetailState::setArgs(const QVariant &args)
{
    m_args = args;
    const SalahDetailArgs parsed = SalahDetailArgs::from(args);
    m_navTitle = parsed.navTitle;
    m_prayer = parsed.timeTitle;
    m_title = L10n::instance().tr(m_navTitle);
    // The lookup takes the untranslated row title, because the tables are found by wording such as
    // "Dhuhr: 4 Rakaat Sunnah".
    m_steps.setData(SalahData::forRow(m_prayer, m_navTitle));
    emit argsChanged();
}

void SalahDetailState::opened()
{
    FirAnalytics::logEvent(u"salah_selected_prayer_detail_page_visit"_s, {{u"Salah Detail -"_s, m_prayer}});
}
