/*
 * Lets a prayer be chosen, lists its units and opens the steps of a tapped unit. The chosen index
 * is held both here and in the row model, and selectPrayer moves the two together. Names and units
 * are read straight from the shared prayer list, so nothing is copied into the model.
 */
#include "salah_state.h"

#include "core/navigation/app_routes.h"
#include "education_routes.h"
#include "salah_data.h"
#include "services/fir_analytics.h"

using namespace Qt::StringLiterals;

int SalahRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(SalahPrayer::all()[m_prayer].units.size());
}

QVariant SalahRowsModel::data(const QModelIndex &index, int role) const
{
    const QList<SalahUnit> &units = SalahPrayer::all()[m_prayer].units;
    if (!index.isValid() || index.row() >= units.size())
        return {};
    switch (role) {
    case UnitRole:
        return units[index.row()].unit;
    case KindRole:
        return units[index.row()].kind;
    default:
        return {};
    }
}

QHash<int, QByteArray> SalahRowsModel::roleNames() const
{
    return {{UnitRole, "unit"}, {KindRole, "kind"}};
}

void SalahRowsModel::setPrayer(int prayer)
{
    beginResetModel();
    m_prayer = prayer;
    endResetModel();
}

SalahState::SalahState(QObject *parent) : QObject(parent) {}

QStringList SalahState::prayers()
{
    QStringList names;
    for (const SalahPrayer &prayer : SalahPrayer::all())
        names << prayer.name;
    return names;
}

void SalahState::selectPrayer(int index)
{
    const bool known = index >= 0 && index < SalahPrayer::all().size();
    FirAnalytics::logEvent(u"salah_selected_prayer_page_visit"_s,
                           {{u"Salah Name"_s, known ? SalahPrayer::all()[index].name : QString()}});
    // An unknown index has been logged with an empty name by now but changes nothing; choosing the
    // current prayer again is logged without resetting the rows.
    if (!known || index == m_selected)
        return;
    m_selected = index;
    // The rows move first, so handlers of the signal already see the new prayer's units.
    m_rows.setPrayer(index);
    emit selectedIndexChanged();
}

void SalahState::openRow(int row)
{
    const SalahPrayer &prayer = SalahPrayer::all()[m_selected];
    if (row < 0 || row >= prayer.units.size())
        return;
    SalahDetailArgs args;
    // Prayer "Dhuhr" with unit "4 Rakaat Sunnah" gives "Dhuhr: 4 Rakaat Sunnah". The step lookup
    // splits at ": ", so the separator must stay as it is.
    args.navTitle = prayer.name + u": "_s + prayer.units[row].unit;
    args.timeTitle = prayer.name;
    if (prayer.name == u"Isha")
        FirAnalytics::logEvent(u"salah_detail_page_visit"_s);
    AppRoutes::instance().open(m_screen, AppRoute::salahDetail, true, QVariant::fromValue(args));
}
