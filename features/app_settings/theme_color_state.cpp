/*
 * Keeps the state of the theme colour sheet and presents that sheet, on request or as a delayed
 * first-run pop-up. The stored name becomes a selection in start, and choose changes it only in
 * memory, for the swatch marks and the title. A colour reaches Prefs through apply, which both
 * buttons share. The selected index is held in the state and again in the list model, so start and
 * choose set both before selectionChanged is emitted.
 */
#include "theme_color_state.h"
#include "base/log_categories.h"

#include "core/app_colors.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QJSValue>
#include <QQmlExpression>
#include <QTimer>
#include <cmath>

namespace {
void writeRestartRoot()
{
    Prefs::instance().setBool(QStringLiteral("ReStartRoot"), true);
}
} // namespace

// --- ThemeColorListModel ---

int ThemeColorListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ThemeColorState::arrThemeColor().size());
}

QVariant ThemeColorListModel::data(const QModelIndex &index, int role) const
{
    const QStringList names = ThemeColorState::arrThemeColor();
    if (!index.isValid() || index.row() < 0 || index.row() >= names.size())
        return {};
    switch (role) {
    case NameRole: return names.at(index.row());
    case ColorRole: return AppColors::named(names.at(index.row()));
    case SelectedRole: return index.row() == m_selected;
    default: return {};
    }
}

QHash<int, QByteArray> ThemeColorListModel::roleNames() const
{
    return {{NameRole, "name"}, {ColorRole, "swatch"}, {SelectedRole, "selected"}};
}

void ThemeColorListModel::setSelected(int index)
{
    // Both rows are announced, since one loses the mark and the other gains it: going from 13 to 4
    // refreshes rows 13 and 4. An index of -1, for no selection, is skipped.
    const int previous = m_selected;
    m_selected = index;
    for (int row : {previous, index}) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(this->index(row), this->index(row), {SelectedRole});
    }
}

// --- ThemeColorState ---

ThemeColorState::ThemeColorState(QObject *parent)
    : QObject(parent)
    , m_titleColor(AppColors::named(QStringLiteral("Primary_Theme_Color")))
{
}

QStringList ThemeColorState::arrThemeColor()
{
    return AppColors::themeNames();
}

void ThemeColorState::start()
{
    if (m_started)
        return;
    m_started = true;
    // The title starts in the fixed blue, not in the stored theme.
    m_titleColor = AppColors::named(QStringLiteral("Primary_Theme_Color"));
    // The pop-up check reads this flag as "already seen": once the sheet has started,
    // showThemePopupIfNeeded presents nothing more.
    Prefs::instance().setBool(QStringLiteral("showThemePopup"), true);
    const QString stored = Prefs::instance()
                               .getString(QStringLiteral("Primary_Theme_Color"))
                               .value_or(QString::fromLatin1(kDefaultName));
    // A stored name outside the list gives -1: no swatch is marked, applyColor falls back to the
    // Prefs colour and applyTheme does nothing.
    m_selected = int(arrThemeColor().indexOf(stored));
    m_colors.setSelected(m_selected);
    emit selectionChanged();
    FirAnalytics::logEvent(QStringLiteral("theme_color_clicked"));
}

QColor ThemeColorState::applyColor() const
{
    const QStringList names = arrThemeColor();
    if (m_selected < 0 || m_selected >= names.size())
        return Prefs::instance().themeColor();
    return AppColors::named(names.at(m_selected));
}

QColor ThemeColorState::defaultColor() const
{
    return AppColors::named(QString::fromLatin1(kDefaultName));
}

void ThemeColorState::choose(int index)
{
    const QStringList names = arrThemeColor();
    if (index < 0 || index >= names.size())
        return;
    m_selected = index;
    m_titleColor = AppColors::named(names.at(index));
    m_colors.setSelected(index);
    emit selectionChanged();
}

void ThemeColorState::applyTheme()
{
    const QStringList names = arrThemeColor();
    if (m_selected < 0 || m_selected >= names.size())
        return;
    apply(names.at(m_selected), true, true);
}

void ThemeColorState::applyDefault()
{
    m_selected = int(arrThemeColor().indexOf(QString::fromLatin1(kDefaultName)));
    // Only the sheet closes: the first-run sheet also comes over a page the
    // host opened at launch (its --route), and that page stays open.
    apply(QString::fromLatin1(kDefaultName), false, false);
}

void ThemeColorState::apply(const QString &name, bool logFirst, bool toFirstPage)
{
    // Set before the colour is stored, so the flag is already true when the root rebuilds inside
    // setThemeColorName.
    writeRestartRoot();
    // The stored colour's announcement rebuilds the root; this sheet may be
    // gone once it returns.
    QPointer<ThemeColorState> self(this);
    Prefs::instance().setThemeColorName(name);
    // Captures the name but not this, so it can still run after the sheet is gone; the name
    // belongs to the caller and outlives the call.
    const auto logApplied = [&name] {
        FirAnalytics::logEvent(QStringLiteral("theme_color_applied"), {{QStringLiteral("Color Name"), name}});
    };
    if (logFirst)
        logApplied();
    // Written again so that the flag ends up true even if something in the rebuild cleared it.
    writeRestartRoot();
    if (self && toFirstPage)
        self->reNew();
    else if (self)
        emit self->closeRequested();
    if (!logFirst)
        logApplied();
}

void ThemeColorState::reNew()
{
    // Back to the first page of the root stack, the sheet included.
    QQuickItem *root = AppRoutes::instance().rootStack();
    if (QQmlContext *context = root ? qmlContext(root) : nullptr) {
        // At depth 1 the first page is already on top and there is nothing to pop. A failed pop is
        // only logged, and the sheet still asks to close.
        if (root->property("depth").toInt() > 1) {
            QQmlExpression pop(context, root, QStringLiteral("pop(null, StackView.Immediate)"));
            pop.evaluate();
            if (pop.hasError())
                qCWarning(lcSettings).noquote() << "ThemeColorScreen: " + pop.error().toString();
        }
    }
    emit closeRequested();
}

int ThemeColorState::columnsFor(qreal width)
{
    // Circles are 48 wide with at least 10 between them, so n of them need 58n - 10, hence the
    // added 10. A width of 375 gives 385 / 58 = 6.6, so 6 columns; a width of 0 is raised to 1.
    const qreal n = std::floor((width + 10) / 58);
    return int(std::clamp<qreal>(n, 1, 100));
}

qreal ThemeColorState::spacingFor(qreal width)
{
    const int n = columnsFor(width);
    // Shares out what the circles leave over: at 375, (375 - 288) / 5 = 17.4 between 6 circles. A
    // single column has no gap, and the test avoids a division by zero.
    return n >= 2 ? (width - 48.0 * n) / (n - 1) : 0.0;
}

// --- ThemeColorSheet ---

ThemeColorSheet &ThemeColorSheet::instance()
{
    static ThemeColorSheet *sheet = new ThemeColorSheet;
    return *sheet;
}

ThemeColorSheet *ThemeColorSheet::create(QQmlEngine *, QJSEngine *)
{
    // QML would otherwise own the object the factory returns and delete it with the engine, while
    // the static pointer still refers to it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QObject *ThemeColorSheet::presentThemeColor(QQuickItem *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine) {
        qCWarning(lcSettings).noquote() << "ThemeColorSheet: no page to present on";
        return nullptr;
    }
    const RoutePage page = AppRoutes::build(AppRoute::themeColor);
    return Navigator::instance().presentPageSheet(
        context, QJSValue(page.source().toString()),
        engine->toScriptValue(QVariantMap{{QStringLiteral("transparent"), true}}),
        engine->toScriptValue(page.properties));
}

void ThemeColorSheet::showThemePopupIfNeeded(QQuickItem *context)
{
    if (Prefs::instance().getBool(QStringLiteral("showThemePopup")).value_or(false))
        return;
    QPointer<QQuickItem> page(context);
    QTimer::singleShot(kPopupDelayMs, this, [this, page] {
        // Mounted: the page still exists and is part of the root's tree.
        if (page && page->window() && AppRoutes::instance().isInRoot(page))
            presentThemeColor(page);
    });
}
