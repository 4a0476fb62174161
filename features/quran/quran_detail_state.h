#pragma once

#include "quran_audio_player.h"
#include "quran_data.h"
#include "quran_routes.h"

#include <QAbstractAnimation>
#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

class QuranDetailState;

// The verse cards of the reader: the verse texts with the marks that the
// reader keeps per row (favourite, preparing, highlighted, playing).
class QuranVerseListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by QuranDetailState")
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        SuraRole,
        AyaRole,
        ArabicRole,
        TransliterationRole,
        TranslationRole,
        FavoriteRole,
        LoadingRole,
        ActiveRole,
        PlayingRole,
    };

    explicit QuranVerseListModel(QuranDetailState *state) : m_state(state) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setVerses(const QList<QuranVerse> &verses);
    void removeVerse(int row);
    const QList<QuranVerse> &verses() const { return m_verses; }
    // The marks changed: every card is drawn again.
    void refreshMarks();

    // "01" ... "09", "10", "100".
    static QString label(int row);

private:
    QuranDetailState *m_state;
    QList<QuranVerse> m_verses;
};

// The verse reader: one chapter's verses, or the favourite verses, as
// cards with a favourite toggle and a recitation control; brings a given
// row into view after loading, and plays verse after verse.
class QuranDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QQuickItem *list MEMBER m_list NOTIFY listChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY routeArgsChanged)
    Q_PROPERTY(QuranVerseListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool favoritesMode READ _isFavorites NOTIFY routeArgsChanged)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY loadedChanged)
    // True until the verses are in and the opening scroll to the selected
    // row is over (or there was none): from then on only the user moves the list.
    Q_PROPERTY(bool settling READ settling NOTIFY settlingChanged)

public:
    static constexpr int kScrollPasses = 40;
    static constexpr std::chrono::milliseconds kLoadScrollDelay{100};
    static constexpr std::chrono::milliseconds kRemoveDelay{300};
    static constexpr std::chrono::milliseconds kScrollAnimation{300};
    static constexpr std::chrono::milliseconds kAdvanceDelay{400};
    static constexpr std::chrono::milliseconds kDefaultDownloadLimit{30000};

    explicit QuranDetailState(QObject *parent = nullptr);
    ~QuranDetailState() override;

    QVariant routeArgs() const { return QVariant::fromValue(m_args); }
    void setRouteArgs(const QVariant &args);
    const QuranDetailArgs &args() const { return m_args; }
    QuranVerseListModel *rows() { return &m_rows; }
    QString title() const { return m_title; }
    bool loaded() const { return m_loaded; }
    bool settling() const { return !m_settled; }
    bool _isFavorites() const { return m_args.indexQuran == 0; }
    int _indexQuran() const { return m_args.indexQuran; }
    bool showsEmptyText() const { return m_loaded && _isFavorites() && m_rows.verses().isEmpty(); }

    // Marks of the rows (Part of the card's state).
    int current() const { return m_current; }
    const QSet<int> &loadingRows() const { return m_loadingRows; }
    const QSet<int> &activeRows() const { return m_activeRows; }
    QString localPath() const { return m_localPath; }
    QuranAudioPlayer &player() { return m_player; }
    bool isFavoriteRow(int row) const;
    bool isPlayingRow(int row) const { return m_player.isPlaying() && m_current == row + 1; }
    // The chapter (as text) and verse of a row.
    std::pair<QString, int> _suraAndVerse(int row) const;

    // The download limit of a recitation (tests shorten it).
    static void setDownloadLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds downloadLimit();

    Q_INVOKABLE void start();
    Q_INVOKABLE void _btnFavoriteClicked(int row);
    // A tap on a card's play or stop control (the verse number, row + 1).
    Q_INVOKABLE void _btnPlayQranClicked(int verseNumber);
    // The view tells which drawn item shows a row (null when it goes).
    Q_INVOKABLE void setRowItem(int row, QQuickItem *item);
    QQuickItem *rowItem(int row) const;

    QCoro::Task<void> _scrollToRow(int row, bool middle = false);
    QCoro::Task<void> _playQuran(int verseNumber);
    void _audioPlayerDidFinishPlaying();

signals:
    void screenChanged();
    void listChanged();
    void routeArgsChanged();
    void titleChanged();
    void loadedChanged();
    void settlingChanged();
    // The screen is to close (the last favourite was removed).
    void closeRequested();

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> loadVerses();
    QCoro::Task<void> _anonymousLogin();
    void redraw();
    // Tells the user why a verse did not play: the reason of the player's
    // or the download's error, in words.
    void tellNotPlayed(const QString &error);
    // Tells the user a mark or unmark was refused by the store (it is full).
    void tellNotSaved();
    void setTitle(const QString &title);
    bool alive() const { return !m_closed; }
    void animateTo(double offset);
    void markSettled();

    QPointer<QQuickItem> m_screen;
    QPointer<QQuickItem> m_list;
    QuranDetailArgs m_args;
    QuranVerseListModel m_rows;
    QString m_title;
    bool m_loaded = false;
    bool m_settled = false;
    QPointer<QAbstractAnimation> m_animation; // the running scroll, if any
    bool m_started = false;
    bool m_closed = false;
    QuranAudioPlayer m_player;
    int m_current = 0;
    QSet<int> m_loadingRows;
    QSet<int> m_activeRows;
    QString m_localPath;
    QHash<int, QPointer<QQuickItem>> m_rowItems;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
