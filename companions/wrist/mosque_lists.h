#pragma once

#include "frame_group.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

class ExtensionDelegate;
class WristStore;

// The mosque list's rows ("Row_Mosque"): name and distance text.
class MosqueRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, DistanceRole };
    using QAbstractListModel::QAbstractListModel;

    struct Row
    {
        QString name;
        QString distance;
    };
    void setRows(const QList<Row> &rows);
    const QList<Row> &rowList() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};

// The nearest mosques around the position the phone last sent, from the
// places service's nearby search (first page only), sorted by the distance
// worked out here, in kilometres or miles.
class MosqueLists : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MosqueRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(FrameGroup *indicator READ indicator CONSTANT)
public:
    // baseUrl: scheme and host of the places service (http or https only);
    // builtInKey: the key used when the watch's store holds none.
    MosqueLists(ExtensionDelegate *delegate, WristStore *store, const QUrl &baseUrl, const QString &builtInKey,
                QObject *parent = nullptr);

    void didBecomeActive();
    // Stops the wait for a position; a request already out still lands.
    void didDeactivate();

    void queryGooglePlaces(const QString &type);
    void fetchedData(const QByteArray &bytes);
    void setupTableView();

    // The request of a nearby search (the key is inside: never log it).
    static QUrl searchUrl(const QUrl &base, double latitude, double longitude, const QString &type,
                          const QString &key);
    // "1.23 km" or "0.77 mile" for a distance in metres.
    static QString distanceText(double metres, bool miles);

    bool isNextPageAvailable() const { return m_isNextPageAvailable; }
    const QVariantList &arrPlaces() const { return m_arrPlaces; }
    MosqueRowsModel *rows() { return &m_rows; }
    FrameGroup *indicator() { return &m_indicator; }
    bool isWaitingForPosition() const { return m_retry.isActive(); }
    QNetworkAccessManager *network() { return &m_network; }

    static constexpr int kRequestLimitMs = 20000;
    static constexpr qint64 kAnswerLimit = 1024 * 1024;

signals:
    // A download ended (answer read or failed); for tests and the harness.
    void requestFinished();

private:
    ExtensionDelegate *m_delegate;
    WristStore *m_store;
    QUrl m_baseUrl;
    QString m_builtInKey;
    QNetworkAccessManager m_network;
    QTimer m_retry;
    QString m_pendingType;
    FrameGroup m_indicator{0};
    MosqueRowsModel m_rows;
    QVariantList m_arrPlaces;
    bool m_isNextPageAvailable = false;
};
