#pragma once

#include "quran_data.h"
#include "quran_routes.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The rows of the chapter list: the shown chapters with their 1-based
// position in the shown list.
class QuranChapterListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by QuranScreenState")
public:
    enum Role { NumberRole = Qt::UserRole + 1, SuraRole, NameRole, MeaningRole, ArabicRole, InitialRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<QuranChapter> &rows, int initialSura);
    const QList<QuranChapter> &rows() const { return m_rows; }

private:
    QList<QuranChapter> m_rows;
    int m_initialSura = -1;
};

// The state of the chapter list (the Quran tab and the route quran): the
// chapters, the accent-blind search over their transliterated names, the
// buttons that open the reader, the favourites and the assistant, and the
// placement of an initial chapter 30 % down the list.
class QuranScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QQuickItem *list MEMBER m_list NOTIFY listChanged)
    // The route argument: the initial chapter (a number), or nothing.
    Q_PROPERTY(QVariant initialChapter READ initialChapter WRITE setInitialChapter NOTIFY initialChapterChanged)
    Q_PROPERTY(QuranChapterListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool awaitingInitial READ awaitingInitial NOTIFY awaitingInitialChanged)
    Q_PROPERTY(bool assistantShown READ assistantShown NOTIFY assistantShownChanged)
    // The drawn row of the initial chapter, set by the view.
    Q_PROPERTY(QQuickItem *initialRowItem MEMBER m_initialRowItem NOTIFY initialRowItemChanged)

public:
    static constexpr int kPlacementAttempts = 7;
    static constexpr double kInitialAlignment = 0.3;

    explicit QuranScreenState(QObject *parent = nullptr);
    ~QuranScreenState() override;

    QVariant initialChapter() const;
    void setInitialChapter(const QVariant &chapter);
    QuranChapterListModel *rows() { return &m_rows; }
    bool searching() const { return m_searching; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool awaitingInitial() const { return m_awaitingInitial; }
    bool assistantShown() const { return m_assistantShown; }
    const QList<QuranChapter> &chapters() const { return m_chapters; }
    bool placementStarted() const { return m_placementStarted; }

    // Lower case, then the 35 accented letters of the transliterations
    // folded to their base letters (one UTF-16 unit each; combining
    // accents are left as they are); the ʿayn and hamza signs, apostrophes,
    // hyphens and blanks are dropped, so plain typing finds a name.
    static QString _fold(const QString &text);
    // The chapters whose folded name contains the folded query; all of
    // them for an empty query. The query is not trimmed.
    static QList<QuranChapter> filter(const QList<QuranChapter> &chapters, const QString &query);

    // The screen is shown: subscriptions, the chapters, the reappearance step.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openChapter(int row);
    Q_INVOKABLE void openFavorites();
    Q_INVOKABLE void openAssistant();
    // The bar's search button.
    Q_INVOKABLE void toggleSearch();
    // The list has laid out its rows: the initial placement begins once.
    Q_INVOKABLE void listLaidOut();
    // Run on open and when a screen opened from here closes.
    Q_INVOKABLE void _viewWillAppear();

    void _positionInitialRow(int attempt);

signals:
    void screenChanged();
    void listChanged();
    void initialChapterChanged();
    void searchingChanged();
    void searchTextChanged();
    void awaitingInitialChanged();
    void assistantShownChanged();
    void initialRowItemChanged();
    // The view gives the search field the focus (after the next frame).
    void focusSearchRequested();
    // The view removes the focus from the search field.
    void searchClosed();
    // Redraw: favourites synced, remote configuration changed.
    void redraw();

private:
    QCoro::Task<void> load();
    void showRows();
    void stopSearching();
    void setAwaitingInitial(bool awaiting);
    void refreshAssistant();
    void reappearAfter(QObject *result);

    QPointer<QQuickItem> m_screen;
    QPointer<QQuickItem> m_list;
    QPointer<QQuickItem> m_initialRowItem;
    QuranChapterListModel m_rows;
    QList<QuranChapter> m_chapters;
    QList<QuranChapter> m_filtered;
    std::optional<int> m_initial;
    bool m_searching = false;
    QString m_searchText;
    bool m_awaitingInitial = false;
    bool m_placementStarted = false;
    bool m_assistantShown = true;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Pushes the verse reader over the tabs with the standard slide; the
// returned result completes when the reader closes.
QObject *pushQuranDetail(QQuickItem *context, const QuranDetailArgs &args);
