/*
 * Computes where the headers and cells of the education home go, serves them to QML as a flat list
 * model, and opens a page for a tapped cell. A change of width, device kind, theme or language
 * runs relayout, which recomputes the whole layout, resets the model and then signals the view.
 * Construction lays nothing out, so the list stays empty until the first such change. The layout,
 * the model's indexes and select() share the order of sections().
 */
#include "education_state.h"

#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "services/fir_analytics.h"

using namespace Qt::StringLiterals;

namespace {
struct Section
{
    const char *title;
    QList<std::pair<const char *, const char *>> cells; // title key, icon
};

// Section 0 must stay the guides and section 1 the pillars, as kGuides and kPillars say. The
// pillar order must match PillarsState::titleOf, because the cell index becomes the page's start
// index.
const QList<Section> &sections()
{
    static const QList<Section> list = {
        {"How to Perform Wudu And Salah properly", {{"Wudu", "wudu"}, {"Salah", "salah"}}},
        {"Five Pillars of Islam",
         {{"Faith", "faith"}, {"Salah", "salah"}, {"Fasting", "fasting"}, {"Charity", "charity"},
          {"Hajj (Pilgrim)", "hajj"}}},
    };
    return list;
}

const QString kHomeVisit = u"islamic_education_page_visit"_s;
} // namespace

EducationLayout EducationLayout::forWidth(double width, bool pad, bool urdu, bool rtl)
{
    EducationLayout layout;
    const int columns = pad ? 4 : 3;
    // Each column gets an equal share of what the gaps of 40 leave. At width 390 on a phone: (390
    // - 80) / 3 = 103.33, so the tile is 102.33 and a row 148.33 high, or 158.33 in Urdu.
    const double share = (width - 40.0 * (columns - 1)) / columns;
    const double tile = share - 1;
    const double rowHeight = share + (urdu ? 55 : 45);
    layout.tile = tile;
    auto place = [&](double leading, double w) { return rtl ? width - leading - w : leading; };
    double y = 0;
    for (int s = 0; s < sections().size(); ++s) {
        const Section &section = sections()[s];
        EducationItem header;
        header.header = true;
        header.section = s;
        header.titleKey = QString::fromUtf8(section.title);
        // A header has the same margin of 16 on both sides, so it needs no mirroring through
        // place().
        header.x = 16;
        header.y = y;
        header.width = width - 32;
        header.height = 50;
        layout.items << header;
        y += 50 + 15;
        const int count = int(section.cells.size());
        for (int first = 0; first < count; first += columns) {
            const int inRow = std::min(columns, count - first);
            for (int k = 0; k < inRow; ++k) {
                // Columns are spread so that the outer tiles stop 20 from the edges: at width 390
                // on a phone they lead at 20, 143.83 and 267.67. A row of two keeps the first two
                // of these places.
                const double leading = inRow == 1
                                           ? 20 + (width - 40 - tile) / 2
                                           : 20 + k * (tile + (width - 40 - columns * tile) / (columns - 1));
                EducationItem cell;
                cell.section = s;
                cell.index = first + k;
                cell.titleKey = QString::fromUtf8(section.cells[first + k].first);
                cell.icon = QString::fromUtf8(section.cells[first + k].second);
                cell.x = place(leading, tile);
                cell.y = y;
                cell.width = tile;
                cell.height = rowHeight;
                layout.items << cell;
            }
            y += rowHeight + (first + columns < count ? 10 : 0);
        }
        y += 10;
    }
    layout.contentHeight = y;
    return layout;
}

int EducationItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant EducationItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const EducationItem &item = m_items[index.row()];
    // Title, icon and tint are worked out on each read, so a theme or language change reaches the
    // view through the model reset in relayout.
    const bool plain = Prefs::instance().isDefaultTheme();
    switch (role) {
    case HeaderRole:
        return item.header;
    case SectionRole:
        return item.section;
    case IndexRole:
        return item.index;
    case TitleRole:
        return L10n::instance().tr(item.titleKey);
    case IconRole:
        // A header keeps its empty icon; otherwise "wudu" becomes "Boldwudu" outside the default
        // theme.
        return item.icon.isEmpty() || plain ? item.icon : u"Bold"_s + item.icon;
    case TintedRole:
        return !plain;
    case XRole:
        return item.x;
    case YRole:
        return item.y;
    case WidthRole:
        return item.width;
    case HeightRole:
        return item.height;
    default:
        return {};
    }
}

QHash<int, QByteArray> EducationItemsModel::roleNames() const
{
    return {{HeaderRole, "header"}, {SectionRole, "section"}, {IndexRole, "cellIndex"}, {TitleRole, "title"},
            {IconRole, "icon"},     {TintedRole, "tinted"},   {XRole, "itemX"},         {YRole, "itemY"},
            {WidthRole, "itemWidth"}, {HeightRole, "itemHeight"}};
}

void EducationItemsModel::setItems(const QList<EducationItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

EducationState::EducationState(QObject *parent) : QObject(parent)
{
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &EducationState::relayout);
    connect(&L10n::instance(), &L10n::languageChanged, this, &EducationState::relayout);
}

void EducationState::setContentWidth(double width)
{
    // Stops an unchanged width from resetting the model. The initial 0 equals only 0 here, so the
    // first real width gets through.
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    relayout();
}

void EducationState::setPad(bool pad)
{
    if (m_pad == pad)
        return;
    m_pad = pad;
    relayout();
}

void EducationState::relayout()
{
    const L10n &l10n = L10n::instance();
    m_layout = EducationLayout::forWidth(m_width, m_pad, l10n.currentCode() == u"ur", l10n.isRTL());
    m_items.setItems(m_layout.items);
    emit layoutChanged();
}

void EducationState::opened()
{
    FirAnalytics::logEvent(kHomeVisit);
}

void EducationState::select(int section, int index)
{
    if (section == kPillars && index >= 0 && index < sections()[kPillars].cells.size()) {
        reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::pillars, true, index));
    } else if (section == kGuides && index == 1) {
        FirAnalytics::logEvent(u"salah_page_visit"_s);
        FirAnalytics::logEvent(u"salah_selected_prayer_page_visit"_s, {{u"Salah Name"_s, u"Fajr"_s}});
        reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::salah, true));
    } else if (section == kGuides && index == 0) {
        reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::wudu, true));
    }
}

void EducationState::reappearAfter(QObject *opened)
{
    auto *result = qobject_cast<ScreenResult *>(opened);
    if (!result)
        return;
    // m_screen is a QPointer and turns null when the item is destroyed, so a page that completes
    // later logs nothing. The single-shot connection gives at most one more visit per opened page.
    connect(result, &ScreenResult::completed, this, [this] {
        if (m_screen && AppRoutes::instance().isRootTop(m_screen))
            FirAnalytics::logEvent(kHomeVisit);
    }, Qt::SingleShotConnection);
}
