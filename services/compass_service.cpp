/*
 * Turns raw channel maps into checked heading samples and passes each one to many listeners over a
 * single host stream. A map arrives in onChannelEvent, is parsed by fromMap, is kept as m_latest
 * and goes out on the service's own signals, which each subscription forwards to its owner's
 * handlers. A map that fails the parse goes out as an error and leaves m_latest as it was.
 */
#include "compass_service.h"

#include "base/variant_number.h"
#include "platform/host_channels.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isNull(const QVariant &v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

// A heading that must be a finite number, or may also be absent or null.
bool readNumber(const QVariantMap &map, const QString &key, bool optional, std::optional<double> *out,
                QString *error)
{
    const QVariant v = map.value(key);
    if (isNull(v) && optional)
        return true;
    // NaN and infinities are refused too, so the comparison with 0 that picks the heading in
    // fromMap works on real numbers.
    if (!isNumericVariant(v) || !std::isfinite(v.toDouble())) {
        if (error)
            *error = u"CompassEvent: %1 is %2, not a number"_s.arg(key, isNull(v) ? u"missing"_s : v.toString());
        return false;
    }
    *out = v.toDouble();
    return true;
}
} // namespace

std::optional<CompassEvent> CompassEvent::fromMap(const QVariant &data, QString *error)
{
    if (data.typeId() != QMetaType::QVariantMap && data.typeId() != QMetaType::QVariantHash) {
        if (error)
            *error = u"CompassEvent: the event is not a map"_s;
        return std::nullopt;
    }
    const QVariantMap map = data.toMap();
    std::optional<double> magnetic, trueHeading, accuracy;
    if (!readNumber(map, u"magneticHeading"_s, false, &magnetic, error)
        || !readNumber(map, u"trueHeading"_s, true, &trueHeading, error)
        || !readNumber(map, u"accuracy"_s, true, &accuracy, error))
        return std::nullopt;
    CompassEvent e;
    e.magneticHeading = *magnetic;
    e.trueHeading = trueHeading.value_or(-1);
    // A true heading of 0 is due north and counts as known: true 0 with magnetic 5 gives 0, true
    // -1 with magnetic 5 gives 5.
    e.heading = e.trueHeading >= 0 ? e.trueHeading : e.magneticHeading;
    return e;
}

void CompassSubscription::cancel()
{
    if (!m_active)
        return;
    m_active = false;
    // Cuts both forwarding connections; the owner's handlers stay connected to this object but get
    // nothing more from the service.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
}

CompassService &CompassService::instance()
{
    static CompassService *service = new CompassService; // lives for the process
    return *service;
}

void CompassService::ensureSource()
{
    if (m_stream)
        return;
    m_stream = HostChannels::instance().eventStream(u"sumavel/compass"_s);
    // The handlers are connected before listen(), so an event or error that comes at once is not
    // lost.
    connect(m_stream, &ChannelEventStream::event, this, &CompassService::onChannelEvent);
    connect(m_stream, &ChannelEventStream::error, this, &CompassService::_error);
    m_stream->listen(); // kept open for the process
}

void CompassService::onChannelEvent(const QVariant &data)
{
    QString error;
    const std::optional<CompassEvent> e = CompassEvent::fromMap(data, &error);
    if (!e) {
        emit _error(error);
        return;
    }
    m_latest = *e;
    emit _event(*e);
}

CompassSubscription *CompassService::events(QObject *owner, EventHandler onEvent, ErrorHandler onError)
{
    Q_ASSERT(owner);
    ensureSource();
    auto *sub = new CompassSubscription(owner, this);
    if (onEvent)
        connect(sub, &CompassSubscription::event, owner, std::move(onEvent));
    if (onError)
        connect(sub, &CompassSubscription::error, owner, std::move(onError));
    // Emitted on the new subscription alone, so the listeners already there do not get the same
    // sample twice.
    if (m_latest)
        emit sub->event(*m_latest);
    if (sub->isActive()) { // the first handler may have cancelled it
        connect(this, &CompassService::_event, sub, &CompassSubscription::event);
        connect(this, &CompassService::_error, sub, &CompassSubscription::error);
    }
    return sub;
}
