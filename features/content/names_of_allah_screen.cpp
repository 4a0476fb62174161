/*
 * Plays the recitations one after another and scrolls the list along with them. playAllahName()
 * marks the row and starts a new player; its finished signal runs _didFinishPlaying(), which plays
 * the next row at once when it is in view, or else scrolls to it and leaves the start to the
 * m_afterScroll timer. m_playing is the marked row or -1, while m_sequence keeps the place from
 * which the chain goes on. setIndices() passes the mark on to the model.
 */
#include "names_of_allah_screen.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "platform/audio_player.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QFile>
#include <QPropertyAnimation>
#include <QtMath>

int AllahNamesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant AllahNamesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    const PlistDict &name = m_names.at(index.row());
    switch (role) {
    case NumberRole:
        return index.row() + 1;
    case TitleRole:
        // The plist text itself is the key for the translation.
        return L10n::instance().tr(plistValue(name, QStringLiteral("title")));
    case MeaningRole:
        return L10n::instance().tr(plistValue(name, QStringLiteral("meaning")));
    case ArabicRole:
        return plistValue(name, QStringLiteral("arabic"));
    case HasSoundRole:
        return m_hasSound.value(index.row());
    case PlayingRole:
        return index.row() == m_playing;
    default:
        return {};
    }
}

QHash<int, QByteArray> AllahNamesModel::roleNames() const
{
    return {{NumberRole, "number"},     {TitleRole, "title"},       {MeaningRole, "meaning"},
            {ArabicRole, "arabic"},     {HasSoundRole, "hasSound"}, {PlayingRole, "playing"}};
}

void AllahNamesModel::setNames(const QList<PlistDict> &names)
{
    beginResetModel();
    m_names = names;
    m_hasSound.clear();
    // The files are looked up once per load, so data() does not go to the disk each time a row is
    // drawn.
    for (int i = 0; i < names.size(); ++i)
        m_hasSound.append(QFile::exists(NamesOfAllahState::soundPath(i)));
    endResetModel();
}

void AllahNamesModel::setPlaying(int row)
{
    const int old = m_playing;
    m_playing = row;
    // Both the row that loses the mark and the one that gets it must be redrawn; -1 is skipped.
    // Going from 4 to -1 reports row 4 alone.
    for (int r : {old, row}) {
        if (r >= 0 && r < m_names.size())
            emit dataChanged(index(r), index(r), {PlayingRole});
    }
}

NamesOfAllahState::NamesOfAllahState(QObject *parent)
    : QObject(parent)
{
    m_afterScroll.setSingleShot(true);
    // The wait of 500 ms is longer than the 300 ms scroll, so the row is tested at its new place
    // and not on the way there.
    m_afterScroll.setInterval(kPlayAfterScrollMs);
    connect(&m_afterScroll, &QTimer::timeout, this, [this] {
        const int row = m_pendingRow;
        m_pendingRow = -1;
        // Still out of view: the sequence stops here.
        if (row >= 0 && isRowVisible(row))
            playAllahName(row);
    });
}

NamesOfAllahState::~NamesOfAllahState()
{
    m_afterScroll.stop();
    if (m_scroll)
        m_scroll->stop();
    disposePlayer();
}

QString NamesOfAllahState::soundPath(int row)
{
    return ContentAssets::path(QStringLiteral("sounds/%1.mp3").arg(row + 1));
}

void NamesOfAllahState::start()
{
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("allah_name_page_visit"));
    load();
}

void NamesOfAllahState::load()
{
    const auto text = ContentAssets::readText(QStringLiteral("data/allahNames.plist"));
    if (!text)
        qCWarning(lcContent).noquote() << "NamesOfAllah: the names asset cannot be read, the list stays empty";
    // Cleared before the model is reset: the view may register new rows during the reset, and
    // clearing afterwards would lose them.
    m_rowItems.clear();
    m_rows.setNames(text ? parsePlistArrayOfDicts(*text) : QList<PlistDict>());
    // Set before the signal, because empty() is false until loading is over.
    m_loaded = true;
    emit emptyChanged();
}

void NamesOfAllahState::setRowItem(int row, QQuickItem *item)
{
    // A new item for the same row replaces the old one, and an item the view has destroyed reads
    // as null through its QPointer.
    m_rowItems.insert(row, item);
}

bool NamesOfAllahState::isRowVisible(int row) const
{
    QQuickItem *item = m_rowItems.value(row);
    if (!item || !m_list || item->height() <= 0)
        return false;
    const double y = item->mapToItem(m_list, QPointF(0, 0)).y();
    // Touching the edge is not enough. In a list 600 high, a row of 80 is visible at y = -79 and
    // at 599, but not at -80 or 600.
    return y + item->height() > 0 && y < m_list->height();
}

void NamesOfAllahState::setIndices(int playing, int sequence)
{
    if (playing == m_playing && sequence == m_sequence)
        return;
    m_playing = playing;
    m_sequence = sequence;
    m_rows.setPlaying(playing);
    emit playingChanged();
}

void NamesOfAllahState::disposePlayer()
{
    if (!m_player)
        return;
    // Cut off first, so that a signal raised by stop() cannot move the sequence on.
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_player->stop();
    m_player->release();
    m_player.reset();
}

void NamesOfAllahState::playAllahName(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // A direct start cancels the one waiting for the scroll; otherwise the timer would later
    // interrupt this row.
    m_afterScroll.stop();
    m_pendingRow = -1;
    // Choosing the row that is marked as playing stops it and ends the sequence.
    if (m_playing != -1 && m_playing == row) {
        if (m_player)
            m_player->stop();
        setIndices(-1, -1);
        return;
    }
    setIndices(row, row);
    disposePlayer();
    m_player = AudioPlayer::create();
    connect(m_player.get(), &AudioPlayer::finished, this, &NamesOfAllahState::_didFinishPlaying);
    connect(m_player.get(), &AudioPlayer::failed, this,
            [](const QString &error) { AudioPlayer::logFailure(QStringLiteral("Play failed: "), error); });
    QString error;
    if (!m_player->play(soundPath(row), &error))
        AudioPlayer::logFailure(QStringLiteral("Play failed: "), error);
}

void NamesOfAllahState::_didFinishPlaying()
{
    if (m_player)
        m_player->stop();
    // With 99 rows, the end of row 98 gives 99, and the sequence is over.
    const int next = m_sequence + 1;
    if (next >= m_rows.rowCount()) {
        setIndices(-1, -1);
        return;
    }
    if (isRowVisible(next)) {
        setIndices(-1, next);
        playAllahName(next);
        return;
    }
    // No row is marked during the scroll, but the sequence already stands at the next one.
    setIndices(-1, next);
    scrollToMiddle(next);
    m_pendingRow = next;
    m_afterScroll.start();
}

void NamesOfAllahState::scrollToMiddle(int row)
{
    QQuickItem *item = m_rowItems.value(row);
    // Without an item there is no position to scroll to; the timer then finds the row out of view
    // and the sequence ends.
    if (!item || !m_list)
        return;
    QQuickItem *content = m_list->property("contentItem").value<QQuickItem *>();
    // Measured in the content item, y does not change with the scroll position, as contentY
    // requires.
    const double rowY = item->mapToItem(content ? content : m_list.data(), QPointF(0, 0)).y();
    const double contentHeight = m_list->property("contentHeight").toDouble();
    const double topMargin = m_list->property("topMargin").toDouble();
    const double bottomMargin = m_list->property("bottomMargin").toDouble();
    // Content shorter than the list would put the upper limit below the lower one, which qBound
    // does not allow; qMax prevents that.
    const double maxY = qMax(-topMargin, contentHeight + bottomMargin - m_list->height());
    // A row of 80 at y = 1000 in a list 600 high gives 1000 + 40 - 300 = 740. The first row would
    // give -260 and is held at the top margin.
    const double target = qBound(-topMargin, rowY + item->height() / 2 - m_list->height() / 2, maxY);
    // Two animations must not drive contentY together. A stopped one deletes itself, and the
    // QPointer then becomes null.
    if (m_scroll)
        m_scroll->stop();
    auto *animation = new QPropertyAnimation(m_list, "contentY", this);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // No start value is set, so the movement begins at the current contentY.
    animation->setEndValue(target);
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
