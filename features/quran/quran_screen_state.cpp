/*
 * Drives the chapter list: it loads the chapters, searches them, opens other screens and scrolls
 * an initial chapter into view. m_chapters keeps the full list and m_filtered the search result;
 * showRows picks one of them and hands it to the model, so a change to either reaches the view
 * only through it. start() subscribes and begins the load, and placement waits until the view
 * reports a layout with chapters present.
 */
#include "quran_screen_state.h"
#include "base/log_categories.h"

#include "list_scroll.h"

#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/quran_ai_switch.h"
#include "core/screen_result.h"
#include "core/remote_config_service.h"
#include "services/fir_analytics.h"
#include "services/quran_favorites_manager.h"

#include <QDebug>
#include <QHash>
#include <QQuickWindow>
#include <QTimer>
#include <qcoro/qcorotimer.h>

// ---- rows -----------------------------------------------------------------

int QuranChapterListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuranChapterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QuranChapter &c = m_rows[index.row()];
    switch (role) {
    case NumberRole:
        return index.row() + 1;
    case SuraRole:
        return c.sura;
    case NameRole:
        return c.name_transliteration;
    case MeaningRole:
        return c.sura_meaning;
    case ArabicRole:
        return c.name_arabic;
    case InitialRole:
        return m_initialSura >= 0 && c.sura == m_initialSura;
    default:
        return {};
    }
}

QHash<int, QByteArray> QuranChapterListModel::roleNames() const
{
    return {{NumberRole, "number"}, {SuraRole, "sura"},       {NameRole, "name"},
            {MeaningRole, "meaning"}, {ArabicRole, "arabic"}, {InitialRole, "initial"}};
}

void QuranChapterListModel::setRows(const QList<QuranChapter> &rows, int initialSura)
{
    beginResetModel();
    m_rows = rows;
    m_initialSura = initialSura;
    endResetModel();
}

// ---- search ----------------------------------------------------------------

QString QuranScreenState::_fold(const QString &text)
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        const auto add = [&t](const char16_t *letters, char16_t base) {
            // Walks UTF-16 units up to the terminating zero, so a letter added here must be a
            // single precomposed unit.
            for (const char16_t *p = letters; *p; ++p)
                t.insert(*p, base);
        };
        add(u"àáâäãåā", u'a');
        add(u"èéêëē", u'e');
        add(u"ìíîïī", u'i');
        add(u"òóôöõō", u'o');
        add(u"ùúûüū", u'u');
        add(u"ç", u'c');
        add(u"ñ", u'n');
        add(u"ḥ", u'h');
        add(u"ṣ", u's');
        add(u"ṭ", u't');
        add(u"ḍ", u'd');
        add(u"ẓ", u'z');
        return t;
    }();
    // Marks a user does not type: the ʿayn and hamza signs, apostrophes,
    // hyphens and blanks ("Al-Anʿām" is found by "anam", "Yā Sīn" by "yasin").
    static const QString dropped = QStringLiteral("\u02BF\u02BE\u02BC\u2018\u2019'`-\u2010\u2011 \u00A0");
    // Lower case comes first because the table holds only small letters: "Ṭā-Hā" becomes "ṭā-hā",
    // then "taha".
    const QString lower = text.toLower();
    QString folded;
    folded.reserve(lower.size());
    for (const QChar c : lower) {
        if (dropped.contains(c))
            continue;
        const auto it = table.constFind(c.unicode());
        folded.append(it != table.constEnd() ? QChar(*it) : c);
    }
    return folded;
}

QList<QuranChapter> QuranScreenState::filter(const QList<QuranChapter> &chapters, const QString &query)
{
    if (query.isEmpty())
        return chapters;
    // A query of dropped signs only, such as "-", folds to an empty needle, which every name
    // contains, so all chapters come back.
    const QString needle = _fold(query);
    QList<QuranChapter> found;
    for (const QuranChapter &c : chapters) {
        if (_fold(c.name_transliteration).contains(needle))
            found.append(c);
    }
    return found;
}

// ---- state -----------------------------------------------------------------

QuranScreenState::QuranScreenState(QObject *parent) : QObject(parent)
{
    m_assistantShown = !QuranAISwitch::isDisabled();
}

QuranScreenState::~QuranScreenState()
{
    *m_alive = false;
}

QVariant QuranScreenState::initialChapter() const
{
    return m_initial ? QVariant(*m_initial) : QVariant();
}

void QuranScreenState::setInitialChapter(const QVariant &chapter)
{
    const std::optional<int> value = chapter.isValid() && !chapter.isNull() ? quranInitialChapter(chapter)
                                                                            : std::nullopt;
    if (value == m_initial)
        return;
    m_initial = value;
    setAwaitingInitial(m_initial.has_value());
    emit initialChapterChanged();
}

void QuranScreenState::setAwaitingInitial(bool awaiting)
{
    if (m_awaitingInitial == awaiting)
        return;
    m_awaitingInitial = awaiting;
    emit awaitingInitialChanged();
}

void QuranScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&QuranFavoritesManager::shared().syncCompleted, &CounterNotifier::changed, this,
            &QuranScreenState::redraw);
    connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, this,
            &QuranScreenState::refreshAssistant);
    // Not awaited: the appearance step below may run before the chapters are in.
    load();
    _viewWillAppear();
}

QCoro::Task<void> QuranScreenState::load()
{
    // The state can be destroyed while the load is suspended. Only the state owns m_alive, so an
    // expired weak pointer after the wait means that no member may be touched.
    const std::weak_ptr<bool> alive = m_alive;
    QList<QuranChapter> chapters;
    try {
        chapters = co_await QuranData::chapters();
    } catch (const std::exception &e) {
        // The list keeps what it showed.
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranScreen:") << e.what();
        co_return;
    }
    if (alive.expired())
        co_return;
    m_chapters = chapters;
    // Text typed during the load must apply to the chapters that have just arrived.
    m_filtered = filter(m_chapters, m_searchText);
    showRows();
}

void QuranScreenState::showRows()
{
    // The text chooses the list but the search mode decides the mark: with the search open and its
    // field still empty, all chapters show and none is marked.
    const QList<QuranChapter> &shown = m_searchText.isEmpty() ? m_chapters : m_filtered;
    // The initial chapter's row carries the key only outside a search.
    m_rows.setRows(shown, m_initial && !m_searching ? *m_initial : -1);
}

void QuranScreenState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_filtered = filter(m_chapters, m_searchText);
    emit searchTextChanged();
    showRows();
}

void QuranScreenState::toggleSearch()
{
    if (m_searching) {
        stopSearching();
        return;
    }
    m_searching = true;
    emit searchingChanged();
    showRows();
    emit focusSearchRequested();
}

void QuranScreenState::stopSearching()
{
    if (!m_searching)
        return;
    // Cleared before the text, so that the showRows inside setSearchText already sees the search
    // as over. If the text was empty, setSearchText returns early, and the showRows at the end is
    // what brings the initial chapter's mark back.
    m_searching = false;
    setSearchText(QString());
    emit searchingChanged();
    emit searchClosed();
    showRows();
}

void QuranScreenState::_viewWillAppear()
{
    if (m_searching)
        stopSearching();
    FirAnalytics::logEvent(QStringLiteral("quran_list_page_visit"));
    emit redraw();
}

void QuranScreenState::refreshAssistant()
{
    const bool shown = !QuranAISwitch::isDisabled();
    if (shown != m_assistantShown) {
        m_assistantShown = shown;
        emit assistantShownChanged();
    }
    emit redraw();
}

void QuranScreenState::reappearAfter(QObject *result)
{
    // A null or differently typed result gives no connection, so the appearance step will not run
    // when that screen closes.
    auto *screenResult = qobject_cast<ScreenResult *>(result);
    if (!screenResult)
        return;
    connect(screenResult, &ScreenResult::completed, this, [this] { _viewWillAppear(); });
}

void QuranScreenState::openChapter(int row)
{
    // The row counts within the shown list: during a search, row 0 is the first match, not the
    // first chapter.
    const QList<QuranChapter> &list = m_rows.rows();
    if (row < 0 || row >= list.size())
        return;
    QuranDetailArgs args;
    args.indexQuran = list[row].sura;
    args.title = list[row].name_transliteration;
    args.selectedRow = 0;
    reappearAfter(pushQuranDetail(m_screen, args));
}

void QuranScreenState::openFavorites()
{
    QuranDetailArgs args;
    args.indexQuran = 0;
    args.title = L10n::instance().tr(QStringLiteral("Favorite Verses"));
    args.selectedRow = 0;
    reappearAfter(pushQuranDetail(m_screen, args));
}

void QuranScreenState::openAssistant()
{
    reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::quranAI, true));
}

// ---- initial placement -------------------------------------------------------

void QuranScreenState::listLaidOut()
{
    // Calls before the chapters arrive leave m_placementStarted unset, so an early layout does not
    // use up the single placement.
    if (!m_awaitingInitial || m_placementStarted || m_chapters.isEmpty())
        return;
    m_placementStarted = true;
    _positionInitialRow(0);
}

// Reaches a row that the view may not have drawn yet: it jumps to an estimated offset and tries
// again from the event loop, until the row's item exists and gives an exact offset.
void QuranScreenState::_positionInitialRow(int attempt)
{
    if (!m_screen || !m_initial)
        return;
    qsizetype idx = -1;
    for (qsizetype i = 0; i < m_chapters.size(); ++i) {
        if (m_chapters[i].sura == *m_initial) {
            idx = i;
            break;
        }
    }
    const ListScroll scroll(m_list);
    // Row 0 needs no scrolling, and -1 means that the chapter was not found. Attempts 0 to 6 may
    // scroll; after them the list stays at the last estimate.
    if (idx > 0 && scroll.valid() && attempt < kPlacementAttempts) {
        if (!scroll.holds(m_initialRowItem)) {
            // Assumes rows of equal height: with an extent of 8320, a viewport of 800 and 114
            // chapters, a row counts as 80, so index 57 gives 4560, while index 113 gives 9040 and
            // is clamped to 8320.
            const double estimate =
                double(idx) * (scroll.maxExtent() + scroll.viewport()) / double(m_chapters.size());
            scroll.jumpTo(scroll.minOffset() + std::clamp(estimate, 0.0, scroll.maxExtent()));
            QPointer<QuranScreenState> self(this);
            // A zero timer returns to the event loop first, so the view can create rows at the new
            // offset and set m_initialRowItem before the next attempt.
            QTimer::singleShot(0, this, [self, attempt] {
                if (self)
                    self->_positionInitialRow(attempt + 1);
            });
            if (m_list && m_list->window())
                m_list->window()->requestUpdate();
            return;
        }
        scroll.jumpTo(scroll.offsetFor(m_initialRowItem, kInitialAlignment));
    }
    setAwaitingInitial(false);
}

// Takes an already typed record, so it bypasses the route table's parsing; the page gets its
// argument in the same form either way.
QObject *pushQuranDetail(QQuickItem *context, const QuranDetailArgs &args)
{
    Q_UNUSED(context) // the reader always goes over the tabs
    return AppRoutes::instance().pushOnRoot(
        RoutePage::of(QStringLiteral("features/quran/QuranDetailScreen.qml"), QVariant::fromValue(args)), true);
}
