#pragma once

#include "places_store.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class CompassSubscription;

// The rows of the mosque finder: the shared list of places found, each with
// its name, address line, distance text and bearing from the user.
class PlacesListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MosquesFinderState")
public:
    enum Role { NameRole = Qt::UserRole + 1, VicinityRole, DistanceRole, BearingRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The shared list changed: every row is read again.
    void reload();

private:
    struct Row
    {
        QString name;
        QString vicinity;
        QString distance;
        double bearing = 0;
    };
    QList<Row> m_rows;
};

// The state of the mosque finder: the first page of the places search when
// the screen appears, further pages from the load-more row, the heading
// offset that turns the rows' arrows, and what the view shows around the
// list (map button, load-more row, attribution footer).
class MosquesFinderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(PlacesListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool hasMorePages READ hasMorePages NOTIFY changed)
    Q_PROPERTY(bool mapButtonShown READ mapButtonShown NOTIFY changed)
    Q_PROPERTY(bool footerShown READ footerShown NOTIFY changed)
    Q_PROPERTY(double headingOffset READ headingOffset NOTIFY headingOffsetChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

public:
    explicit MosquesFinderState(QObject *parent = nullptr);
    ~MosquesFinderState() override;

    PlacesListModel *rows() { return &m_rows; }
    bool hasMorePages() const { return m_morePages; }
    QString nextPageToken() const { return m_token; }
    bool mapButtonShown() const { return m_mapButton; }
    bool footerShown() const { return m_footer; }
    double headingOffset() const { return m_headingOffset; }
    bool loading() const { return m_loading; }
    // Why the last page could not be had (no network), shown with a retry;
    // empty otherwise.
    QString failure() const;

    // 360 − m for a magnetic heading m above 180, else −m.
    static double offsetFor(double magneticHeading);

    // The screen is shown: location updates, the visit, then (after the
    // first frame) the first page.
    Q_INVOKABLE void start();
    // The first page for the current position.
    Q_INVOKABLE void search();
    // The next page; ignored while a page is being fetched.
    Q_INVOKABLE void loadMore();
    // The retry of the page that could not be had.
    Q_INVOKABLE void retry();
    // A tap on the row: the view shows the directions sheet.
    Q_INVOKABLE void selectRow(int row);
    // The directions sheet chose a map application (0: Apple's, 1: Google's).
    Q_INVOKABLE void openDirections(int row, int application);
    // The bar's map button: the map of every place found.
    Q_INVOKABLE void openMap();

signals:
    void screenChanged();
    void changed();
    void headingOffsetChanged();
    // The view shows a one-button alert.
    void alertRequested(const QString &title, const QString &message, const QString &button);
    // The view shows the directions sheet for a row.
    void directionsRequested(int row, const QString &title, const QStringList &actions, const QString &cancel);

private:
    QCoro::Task<void> fetchPage(QUrl url);
    void handleResponse(const PlacesStore::Fetched &fetched);
    void mapClosed();
    void redraw();

    QPointer<QQuickItem> m_screen;
    PlacesListModel m_rows;
    bool m_morePages = false;
    QString m_token;
    bool m_mapButton = true;
    bool m_footer = false;
    double m_headingOffset = 0;
    bool m_loading = false;
    bool m_lastWasNext = false; // the page asked for last was a next page
    bool m_unreachable = false;
    CompassSubscription *m_compass = nullptr;
};
