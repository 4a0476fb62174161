/*
 * Runs one open verse reader: it loads verses into a list model, scrolls to the chosen row,
 * toggles favourites and plays recitations, fetching them when they are not on disk. The loading
 * and active marks are sets of zero-based rows kept in the state; the model asks for them, so a
 * change shows only after redraw. m_current counts from one. Coroutines may outlast the page, so
 * they test a weak reference to m_alive after a wait before they touch members. The route
 * arguments must be set before start, which runs once.
 */
#include "quran_detail_state.h"
#include "base/log_categories.h"

#include "list_scroll.h"
#include "quran_audio_paths.h"

#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "platform/app_directories.h"
#include "platform/audio_player.h"
#include "platform/cloud/cloud.h"
#include "services/fir_analytics.h"
#include "services/quran_favorites_manager.h"
#include "services/sync_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <algorithm>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {
// One limit for all readers in the process, not one per page.
std::chrono::milliseconds g_downloadLimit = QuranDetailState::kDefaultDownloadLimit;
} // namespace

// ---- rows -----------------------------------------------------------------

QString QuranVerseListModel::label(int row)
{
    // Row 0 reads "01" and row 99 reads "100": the width is a minimum.
    return QString::number(row + 1).rightJustified(2, QLatin1Char('0'));
}

int QuranVerseListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a verse, and verses have no children.
    return parent.isValid() ? 0 : int(m_verses.size());
}

QVariant QuranVerseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_verses.size())
        return {};
    const int row = index.row();
    const QuranVerse &v = m_verses[row];
    switch (role) {
    case LabelRole:
        return label(row);
    case SuraRole:
        return v.sura;
    case AyaRole:
        return v.aya;
    case ArabicRole:
        return v.arabic;
    case TransliterationRole:
        return v.transliteration;
    case TranslationRole:
        return v.translation;
    case FavoriteRole:
        return m_state->isFavoriteRow(row);
    case LoadingRole:
        return m_state->loadingRows().contains(row);
    case ActiveRole:
        return m_state->activeRows().contains(row);
    case PlayingRole:
        return m_state->isPlayingRow(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> QuranVerseListModel::roleNames() const
{
    return {{LabelRole, "label"},
            {SuraRole, "sura"},
            {AyaRole, "aya"},
            {ArabicRole, "arabic"},
            {TransliterationRole, "transliteration"},
            {TranslationRole, "translation"},
            {FavoriteRole, "favorite"},
            {LoadingRole, "loading"},
            {ActiveRole, "active"},
            {PlayingRole, "playing"}};
}

void QuranVerseListModel::setVerses(const QList<QuranVerse> &verses)
{
    beginResetModel();
    m_verses = verses;
    endResetModel();
}

void QuranVerseListModel::removeVerse(int row)
{
    if (row < 0 || row >= m_verses.size())
        return;
    // Views rely on the removal being announced before the list changes and closed after it.
    beginRemoveRows({}, row, row);
    m_verses.removeAt(row);
    endRemoveRows();
    // The labels count positions: the rows below move up a number.
    refreshMarks();
}

void QuranVerseListModel::refreshMarks()
{
    // An empty list has no first or last index to name. The signal carries no role list, which
    // tells views to reread every role.
    if (!m_verses.isEmpty())
        emit dataChanged(index(0), index(int(m_verses.size()) - 1));
}

// ---- state -----------------------------------------------------------------

QuranDetailState::QuranDetailState(QObject *parent) : QObject(parent), m_rows(this)
{
    m_player.onComplete = [this] { _audioPlayerDidFinishPlaying(); };
    m_player.onFailed = [this] {
        m_activeRows.clear();
        // m_current is a verse number and the sets hold rows: verse 5 is row 4.
        m_loadingRows.remove(m_current - 1);
        redraw();
        tellNotPlayed(m_player.lastError());
    };
}

QuranDetailState::~QuranDetailState()
{
    // Set first so that a callback arriving during the teardown shows no message. Waiting
    // coroutines find out once m_alive is destroyed with the object.
    m_closed = true;
    *m_alive = false;
    m_player.dispose();
}

void QuranDetailState::setDownloadLimit(std::chrono::milliseconds limit)
{
    // Zero or a negative limit restores the default.
    g_downloadLimit = limit.count() > 0 ? limit : kDefaultDownloadLimit;
}

std::chrono::milliseconds QuranDetailState::downloadLimit()
{
    return g_downloadLimit;
}

void QuranDetailState::setRouteArgs(const QVariant &args)
{
    m_args = QuranDetailArgs::parse(args);
    emit routeArgsChanged();
    // The title: given, else empty for a chapter and "Favorite Verses" for the favourites.
    if (!m_args.title.isNull())
        setTitle(m_args.title);
    else
        setTitle(_isFavorites() ? L10n::instance().tr(QStringLiteral("Favorite Verses")) : QString());
}

void QuranDetailState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void QuranDetailState::redraw()
{
    m_rows.refreshMarks();
}

bool QuranDetailState::isFavoriteRow(int row) const
{
    const auto [chapter, verse] = _suraAndVerse(row);
    return QuranFavoritesManager::shared().isFavorite(chapter, verse);
}

std::pair<QString, int> QuranDetailState::_suraAndVerse(int row) const
{
    // In a chapter the position is the verse: row 254 of chapter 2 gives "2" and 255. Among the
    // favourites the position says nothing, so the numbers come from the listed verse, and a row
    // outside the list gives an empty chapter and 0.
    if (!_isFavorites())
        return {QString::number(m_args.indexQuran), row + 1};
    const QList<QuranVerse> &verses = m_rows.verses();
    if (row < 0 || row >= verses.size())
        return {QString(), 0};
    return {QString::number(verses[row].sura), verses[row].aya};
}

void QuranDetailState::start()
{
    // A second call would connect the sync signal twice and load everything again.
    if (m_started)
        return;
    m_started = true;
    // A sync can change which verses are favourites. The favourites list has to be read again,
    // while a chapter keeps its verses and needs only new marks.
    connect(&QuranFavoritesManager::shared().syncCompleted, &CounterNotifier::changed, this, [this] {
        if (_isFavorites())
            loadVerses();
        else
            redraw();
    });
    FirAnalytics::logEvent(QStringLiteral("quran_detail_page_visit"));
    _load();
}

QCoro::Task<void> QuranDetailState::loadVerses()
{
    const std::weak_ptr<bool> alive = m_alive;
    QList<QuranVerse> verses;
    try {
        if (_isFavorites())
            verses = co_await QuranData::favorites();
        else
            verses = co_await QuranData::sura(m_args.indexQuran);
    } catch (const std::exception &e) {
        // The reader keeps what it showed.
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranDetailScreen:") << e.what();
        // No member is used on this path, so it needs no check of alive.
        co_return;
    }
    if (alive.expired())
        co_return;
    // Emptied before the reset, because clearing the map afterwards would also drop items
    // registered while the view rebuilds its rows.
    m_rowItems.clear();
    m_rows.setVerses(verses);
    m_loaded = true;
    emit loadedChanged();
}

QCoro::Task<void> QuranDetailState::_load()
{
    const std::weak_ptr<bool> alive = m_alive;
    // Only a title that was not given is looked up; an empty one that was given stays.
    if (!_isFavorites() && m_args.title.isNull()) {
        try {
            const std::optional<QString> name = co_await QuranData::chapterName(m_args.indexQuran);
            if (alive.expired())
                co_return;
            if (name)
                setTitle(*name);
        } catch (const std::exception &e) {
            qCWarning(lcQuran).noquote() << QStringLiteral("QuranDetailScreen:") << e.what();
        }
    }
    co_await loadVerses();
    if (alive.expired())
        co_return;
    // _scrollToRow measures drawn rows, and the view needs time after the reset to create them.
    co_await QCoro::sleepFor(kLoadScrollDelay);
    if (alive.expired())
        co_return;
    const int row = m_args.selectedRow;
    // A selected row outside the list leaves the scroll position alone.
    if (row >= 0 && row < m_rows.rowCount())
        co_await _scrollToRow(row);
    if (alive.expired())
        co_return;
    // The animation deletes itself whenever it stops. Its destroyed signal therefore also covers a
    // scroll replaced by a newer one, for which finished is not emitted.
    if (m_animation)
        connect(m_animation, &QObject::destroyed, this, &QuranDetailState::markSettled);
    else
        markSettled();
}

void QuranDetailState::markSettled()
{
    if (m_settled)
        return;
    m_settled = true;
    emit settlingChanged();
}

void QuranDetailState::setRowItem(int row, QQuickItem *item)
{
    // One key per drawn item: an item that moved to another row leaves its old one.
    for (auto it = m_rowItems.begin(); it != m_rowItems.end();) {
        // Drops entries whose item is gone as well as the item's old row: a delegate reused from
        // row 3 for row 12 loses key 3 here and gains key 12 below.
        if (it.value().isNull() || (item && it.value() == item && it.key() != row))
            it = m_rowItems.erase(it);
        else
            ++it;
    }
    // A null item unregisters the row.
    if (item)
        m_rowItems.insert(row, item);
    else
        m_rowItems.remove(row);
}

QQuickItem *QuranDetailState::rowItem(int row) const
{
    // A registered item may be hidden or outside the list's content, like a delegate set aside for
    // reuse. Such a row counts as not drawn.
    QQuickItem *item = m_rowItems.value(row);
    return item && ListScroll(m_list).holds(item) ? item : nullptr;
}

void QuranDetailState::_btnFavoriteClicked(int row)
{
    if (!_isFavorites()) {
        const auto [chapter, verse] = _suraAndVerse(row);
        if (!QuranFavoritesManager::shared().toggleFavorite(chapter, verse))
            tellNotSaved();
        redraw();
        return;
    }
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // Read before the removal: afterwards the same index names the next verse.
    const auto [chapter, verse] = _suraAndVerse(row);
    if (!QuranFavoritesManager::shared().toggleFavorite(chapter, verse)) {
        tellNotSaved(); // the verse stays marked and listed
        return;
    }
    m_rows.removeVerse(row);
    const std::weak_ptr<bool> alive = m_alive;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // wait.
    [](QuranDetailState *self, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(kRemoveDelay);
        if (alive.expired())
            co_return;
        self->redraw();
        // Counted after the delay, so a list that a sync has refilled meanwhile stays open.
        if (self->m_rows.rowCount() == 0) {
            emit self->closeRequested();
            if (self->m_screen && Navigator::instance().canGoBack(self->m_screen))
                Navigator::instance().closeScreen(self->m_screen);
        }
    }(this, alive);
}

// ---- bringing a row into view ---------------------------------------------------

void QuranDetailState::animateTo(double offset)
{
    if (!m_list)
        return;
    const ListScroll scroll(m_list);
    const double target = scroll.clamp(offset);
    // qFuzzyCompare is relative and useless against 0, so both sides are shifted by 1. When the
    // list is already in place no animation starts, and _load settles at once.
    if (qFuzzyCompare(target + 1, scroll.offset() + 1))
        return;
    auto *animation = new QPropertyAnimation(m_list, "contentY", m_list);
    animation->setDuration(int(kScrollAnimation.count()));
    animation->setStartValue(scroll.offset());
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The list is laid out where the animation ends. Nothing waits for it:
    // a page closed mid-scroll takes the animation and this call with it.
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        if (m_list)
            ListScroll(m_list).layout();
    });
    if (m_animation)
        m_animation->stop(); // deleted when stopped: the newer scroll takes over
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<void> QuranDetailState::_scrollToRow(int row, bool middle)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The list creates items only around the viewport, so a distant row has nothing to measure.
    // Each pass estimates where the row lies, jumps there and lets the list draw; once the row is
    // drawn, the scroll is animated to its real position. If the passes run out, the list stays at
    // the last estimate.
    for (int pass = 0; pass < kScrollPasses; ++pass) {
        const ListScroll scroll(m_list);
        if (!scroll.valid())
            co_return;
        if (QQuickItem *item = rowItem(row)) {
            if (middle) {
                animateTo(scroll.offsetFor(item, 0.5));
                co_return;
            }
            // The opened verse is read from its top: it goes to the top of
            // the list (as far as the list can scroll), below the same gap
            // as the first verse. The first verse is already there.
            animateTo(scroll.offsetForTop(item));
            co_return;
        }
        int first = -1;
        int last = -1;
        for (auto it = m_rowItems.cbegin(); it != m_rowItems.cend(); ++it) {
            // Entries that are registered but not drawn would widen the range and make the
            // estimated row height too small.
            if (!rowItem(it.key()))
                continue;
            first = first < 0 ? it.key() : std::min(first, it.key());
            last = std::max(last, it.key());
        }
        double target;
        if (first >= 0) {
            // A viewport of 600 showing rows 10 to 14 gives 120 per row. Row 30 is then estimated
            // 16 * 120 = 1920 further down, and row 4 is 6 * 120 = 720 further up.
            const double height = scroll.viewport() / double(last - first + 1);
            target = row > last ? scroll.pixels() + (row - last) * height : scroll.pixels() - (first - row) * height;
        } else {
            // With nothing drawn, the row's share of the content is used: row 50 of 200 lies a
            // quarter of the way down. The minimum of 1 prevents a division by zero.
            const int count = std::max(1, m_rows.rowCount());
            target = (scroll.maxExtent() + scroll.viewport()) * row / count;
        }
        // The target counts from the top of the range, while contentY starts at minOffset, which
        // is below zero when originY is 0 and there is a top margin.
        scroll.jumpTo(scroll.minOffset() + std::clamp(target, 0.0, scroll.maxExtent()));
        if (m_list && m_list->window())
            m_list->window()->requestUpdate();
        // Even a wait of 0 ms goes back to the event loop, so newly created rows can register
        // before the next pass looks for them.
        co_await QCoro::sleepFor(0ms);
        if (alive.expired())
            co_return;
    }
}

// ---- recitations -------------------------------------------------------------

void QuranDetailState::_btnPlayQranClicked(int verseNumber)
{
    _playQuran(verseNumber);
}

QCoro::Task<void> QuranDetailState::_anonymousLogin()
{
    // Any signed-in user may read the recitations; nobody signed in gets an
    // anonymous account of their own.
    co_await SyncService::loginAnonymously();
    if (!Cloud::currentUid().isEmpty())
        qCInfo(lcQuran).noquote() << QStringLiteral("QuranDetailScreen: signed in to play recitations");
    else
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranDetailScreen: sign-in for recitations failed");
}

QCoro::Task<void> QuranDetailState::_playQuran(int n)
{
    const std::weak_ptr<bool> alive = m_alive;
    const int r = n - 1;
    if (!Cloud::isReady())
        co_return;
    if (Cloud::currentUid().isEmpty()) {
        // The sign-in is not awaited and this request ends here; nothing resumes it afterwards.
        _anonymousLogin();
        co_return;
    }
    FirAnalytics::logEvent(QStringLiteral("quran_play_clicked"));
    const int prev = m_current - 1;
    // Marked before the slow work so that the row reacts at once. Paths below that end without
    // playing have to take both marks off again.
    m_loadingRows.insert(r);
    m_activeRows.insert(r);
    redraw();

    const int count = m_rows.rowCount();
    // Another verse is playing: it is stopped and the request goes on. The player no longer counts
    // as playing then, so the next test cannot apply as well.
    if (m_player.isPlaying() && m_current != n && m_current > 0 && m_current <= count) {
        m_player.stop();
        m_activeRows.remove(prev);
    }
    // A request for the verse that is playing means stop, so both marks go and nothing new starts.
    if (m_player.isPlaying() && m_current == n) {
        m_player.stop();
        m_activeRows.remove(prev);
        m_activeRows.remove(r);
        m_loadingRows.remove(prev);
        m_loadingRows.remove(r);
        redraw();
        co_return;
    }

    int chapter = m_args.indexQuran;
    int verse = n;
    // For the favourites n is a position in the list: 3 means the third listed verse, whose
    // chapter and number are copied here, before the waits during which the list may change.
    if (_isFavorites()) {
        if (r < 0 || r >= count) {
            qCWarning(lcQuran).noquote() << QStringLiteral("Error: Invalid index for favorites playback");
            m_loadingRows.remove(r);
            m_activeRows.remove(r);
            redraw();
            co_return;
        }
        chapter = m_rows.verses()[r].sura;
        verse = m_rows.verses()[r].aya;
    }
    const QString path = QuranAudioPaths::localPath(AppDirectories::instance().documentsDir(), chapter, verse);
    m_localPath = path;

    if (QFileInfo::exists(path)) {
        const bool played = co_await m_player.play(path);
        if (alive.expired())
            co_return;
        if (played) {
            // Changed only once the verse plays, so a failed attempt leaves the earlier number in
            // place. The active mark stays on until the verse ends or is stopped.
            m_current = n;
            m_loadingRows.remove(r);
            m_loadingRows.remove(prev);
        } else {
            m_loadingRows.remove(r);
            m_activeRows.remove(r);
        }
        redraw();
        if (!played)
            tellNotPlayed(m_player.lastError());
        co_return;
    }

    // Only a hosted store is fetched over the network: a recitation held in
    // the embedded store on this machine plays offline.
    if (Cloud::needsNetwork()) {
        const bool online = co_await NetworkGuard::ensureOnline(m_screen);
        if (alive.expired())
            co_return;
        if (!online) {
            m_loadingRows.remove(r);
            m_activeRows.remove(r);
            redraw();
            co_return;
        }
    }
    QString error;
    // The part file is written beside the destination, so the folder must exist before the
    // download starts. mkpath also succeeds when it is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        error = QStringLiteral("cannot create ") + QFileInfo(path).absolutePath();
    else
        error = co_await QuranAudioPaths::download(Cloud::files(), QuranAudioPaths::storageUrl(chapter, verse), path,
                                                   g_downloadLimit);
    if (error.isEmpty()) {
        if (alive.expired())
            co_return;
        // Starts over now that the file exists, which leads into the branch that plays from disk.
        // The player and m_current are looked at afresh, since another verse may have started
        // during the download.
        co_await _playQuran(n);
        co_return;
    }
    qCWarning(lcQuran).noquote() << QStringLiteral("QuranDetailScreen: recitation") << QuranAudioPaths::storageUrl(chapter, verse)
                         << QStringLiteral("not downloaded:") << error;
    // Only local values are used up to here, so the cleanup also happens when the page has closed
    // during the download.
    QFile::remove(path);
    if (alive.expired())
        co_return;
    m_loadingRows.remove(r);
    m_activeRows.remove(r);
    redraw();
    tellNotPlayed(error);
}

void QuranDetailState::tellNotPlayed(const QString &error)
{
    if (!m_screen || m_closed)
        return;
    // Only a fetch that got no answer is the network's doing.
    if (error == QLatin1String("retry-limit-exceeded") || error.startsWith(QLatin1String("no answer within"))) {
        NetworkGuard::showNoInternet(m_screen);
        return;
    }
    // The general message is the fallback. "cannot " covers both a folder that could not be
    // created and a finished download that could not be moved, so the wording of those errors
    // matters here.
    QString key = QStringLiteral("recitation_play_failed");
    if (error == AudioPlayer::noOutputError())
        key = QStringLiteral("recitation_no_audio_output");
    else if (error == QLatin1String("object-not-found"))
        key = QStringLiteral("recitation_not_available");
    else if (error.startsWith(QLatin1String("cannot ")))
        key = QStringLiteral("recitation_not_saved");
    const L10n &l10n = L10n::instance();
    Navigator::instance().showSimpleAlert(m_screen, QJSValue(l10n.tr(QStringLiteral("Ok"))), QJSValue(l10n.tr(key)),
                                          QJSValue(QString()), QJSValue());
}

void QuranDetailState::tellNotSaved()
{
    if (!m_screen || m_closed)
        return;
    const L10n &l10n = L10n::instance();
    Navigator::instance().showSimpleAlert(m_screen, QJSValue(l10n.tr(QStringLiteral("Ok"))),
                                          QJSValue(Prefs::refusedChangeMessage()), QJSValue(QString()), QJSValue());
}

void QuranDetailState::_audioPlayerDidFinishPlaying()
{
    if (m_closed)
        return;
    m_activeRows.clear();
    m_loadingRows.remove(m_current - 1);
    // Verse 5 ending makes this 6, whose row is 5. After the last of 7 verses it becomes 8, more
    // than the row count, and the recitation ends there.
    m_current += 1;
    redraw();
    if (m_rows.rowCount() < m_current)
        return;
    const int next = m_current;
    // Not awaited: the scroll to the centre runs while the pause before the next verse passes.
    _scrollToRow(next - 1, true);
    const std::weak_ptr<bool> alive = m_alive;
    [](QuranDetailState *self, std::weak_ptr<bool> alive, int next) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(kAdvanceDelay);
        if (alive.expired())
            co_return;
        // If the next row is not drawn after the pause, for example because the list was scrolled
        // away, the recitation does not continue.
        if (!self->rowItem(next - 1))
            co_return;
        // The row is marked before the play handler runs: a play that fails
        // before the handler's first wait (no audio output) has unmarked it
        // by the time the handler returns, and must leave the card idle.
        self->m_activeRows.insert(next - 1);
        self->redraw();
        // m_current already equals next, but as long as nothing is playing the call is not taken
        // for a request to stop.
        self->_playQuran(next);
    }(this, alive, next);
}
