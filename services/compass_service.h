#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class ChannelEventStream;
class CompassService;

// One heading sample, degrees clockwise from north.
struct CompassEvent
{
    double heading = 0;         // trueHeading when known (not negative), else magneticHeading
    double trueHeading = -1;    // -1 when the sample carries none
    double magneticHeading = 0;

    bool operator==(const CompassEvent &) const = default;

    // Reads {"magneticHeading": number, "trueHeading": number|null|absent,
    // "accuracy": number|null|absent}; integers count as reals. Nothing,
    // with the reason in error, for anything else.
    static std::optional<CompassEvent> fromMap(const QVariant &data, QString *error = nullptr);
};

// One listener's share of the compass stream. Cancelling (or deleting it,
// for example with its owner) ends this listener only.
class CompassSubscription : public QObject
{
    Q_OBJECT
public:
    void cancel();
    bool isActive() const { return m_active; }

signals:
    void event(const CompassEvent &event);
    void error(const QString &message);

private:
    friend class CompassService;
    CompassSubscription(QObject *owner, CompassService *service) : QObject(owner), m_service(service) {}
    QPointer<CompassService> m_service;
    bool m_active = true;
};

// Shares the host's heading events ("sumavel/compass") among every screen
// that shows a direction. The channel stream is opened when the first
// listener arrives and stays open; each event becomes the latest one
// before it reaches the listeners, and a new listener gets the latest event
// at once.
class CompassService : public QObject
{
    Q_OBJECT
public:
    static CompassService &instance();
    CompassService() = default;

    using EventHandler = std::function<void(const CompassEvent &)>;
    using ErrorHandler = std::function<void(const QString &)>;

    // Starts a listener owned by owner (which must not be null): onEvent
    // runs first with the latest event, when there is one, before this call
    // returns, then with every new event; onError with every malformed event
    // or stream error.
    CompassSubscription *events(QObject *owner, EventHandler onEvent, ErrorHandler onError = {});

    std::optional<CompassEvent> latest() const { return m_latest; }

signals:
    void _event(const CompassEvent &event);
    void _error(const QString &message);

private:
    void ensureSource();
    void onChannelEvent(const QVariant &data);

    QPointer<ChannelEventStream> m_stream;
    std::optional<CompassEvent> m_latest;
};
