#pragma once

#include "features/tools/tools_routes.h"
#include "tasbih_counter_state.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct TasbihModel;

// The state of the counter page: the tasbih at the list position it was
// opened with (followed by its id afterwards, so a re-sorted list cannot
// misdirect a count), stamped with today's date on opening, every count
// change written straight to the store as the steps counted on top of the
// record (so a count made elsewhere meanwhile is kept), and the editor
// behind the card's edit button.
class TasbihCountState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(TasbihCounterState *counter READ counter WRITE setCounter NOTIFY changed)
    // The counter was deleted (on another device) while the page was open:
    // the page counts no more and says so.
    Q_PROPERTY(bool gone READ gone NOTIFY goneChanged)

public:
    explicit TasbihCountState(QObject *parent = nullptr);
    ~TasbihCountState() override;

    // dd-MMM-yyyy with English months: "05-Mar-2026".
    static QString ddMMMyyyy(const QDate &date);

    QVariant routeArgs() const { return m_index; }
    void setRouteArgs(const QVariant &args);
    int index() const { return m_index; }
    QString tasbihId() const { return m_id; }
    TasbihCounterState *counter() const { return m_counter; }
    bool gone() const { return m_gone; }
    void setCounter(TasbihCounterState *counter);

    // The page is shown: the first load, then the visit.
    Q_INVOKABLE void start();
    // The card's edit button.
    Q_INVOKABLE void edit();
    // The editor's argument for this tasbih: its save writes the edited
    // record and loads it again.
    AddTasbihArgs editArgs();
    // The counter reports a change.
    void didUpdateCount(int count, int round);
    // Stamps today's date and shows the record's values.
    void refreshData(bool initial);

signals:
    void screenChanged();
    void changed();
    void goneChanged();

private:
    // The record this page counts, by its id; none when it is gone.
    TasbihModel *record() const;
    std::optional<int> position() const;
    // Shows the record's values when they differ from the counter's.
    void show();
    // Notes that the record went while the page was open.
    void noteGone();

    QPointer<QQuickItem> m_screen;
    QPointer<TasbihCounterState> m_counter;
    int m_index = 0;
    QString m_id;
    bool m_started = false;
    bool m_gone = false;
    qint64 m_shown = 0; // the progress the counter showed last
};
