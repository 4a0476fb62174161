#pragma once

#include "place_search_client.h"
#include "platform/timer_source.h"

#include <QAbstractListModel>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The suggestions shown on the place search page.
class PlacePredictionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PlaceSearchState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PlaceIdRole = Qt::UserRole + 1, MainTextRole, SecondaryTextRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    void setItems(QList<PlacePrediction> items);
    const QList<PlacePrediction> &items() const { return m_items; }

signals:
    void countChanged();

private:
    QList<PlacePrediction> m_items;
};

// The state of the place search page: the debounced autocomplete, the
// suggestions, the progress and error shown, and the details of the
// chosen suggestion. All requests of one page share one session token.
// The page closes through closeRequested, with a PickedPlace or nothing.
class PlaceSearchState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlacePredictionModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The list is shown unless there is a message and no suggestion.
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    // The suggestions come from the offline gazetteer (no service address).
    Q_PROPERTY(bool offline READ offline CONSTANT)

public:
    static constexpr int kDebounceMs = 250;

    explicit PlaceSearchState(QObject *parent = nullptr);
    ~PlaceSearchState() override;

    PlacePredictionModel *suggestions() { return &m_suggestions; }
    bool loading() const { return m_loading; }
    QString errorMessage() const { return m_error.value_or(QString()); }
    bool showsList() const { return !m_error || m_suggestions.count() > 0; }
    bool offline() const { return PlaceSearchClient::isOffline(); }
    QString sessionToken();
    QList<QPair<QByteArray, QByteArray>> extraHeaders() const { return m_headers; }

    // The page started: reads the package identifier for the extra header.
    Q_INVOKABLE void start();
    // The field's text changed.
    Q_INVOKABLE void textChanged(const QString &text);
    // A tap on the suggestion at index.
    Q_INVOKABLE void select(int index);
    // The cancel button.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The page closes with the place (a PickedPlace), or with nothing.
    void closeRequested(const QVariant &place);

private:
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> fetchDetails(QString placeId);
    PlaceSearchClient::Session session();
    void initHeaders();

    PlacePredictionModel m_suggestions;
    PauseTimer *m_debounce; // from the last letter to the search
    QString m_text;
    QString m_pendingText;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_token;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    bool m_started = false;
    // Set when the page ends: answers that come back later are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
