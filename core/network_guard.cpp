#include "network_guard.h"
#include "l10n.h"
#include "window_overlay.h"

#include "platform/address_settings.h"

#include <QDebug>
#include <QHostInfo>
#include <QNetworkInformation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include "base/signal_wait.h"

namespace {

// One name lookup; finished() carries whether it gave a usable address.
class HostLookup : public QObject
{
    Q_OBJECT
public:
    ~HostLookup() override
    {
        if (m_id >= 0)
            QHostInfo::abortHostLookup(m_id);
    }
    void start(const QString &host)
    {
        m_id = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
            m_id = -1;
            const auto addresses = info.addresses();
            emit finished(info.error() == QHostInfo::NoError && !addresses.isEmpty()
                          && !addresses.first().isNull());
        });
    }

signals:
    void finished(bool reachable);

private:
    int m_id = -1;
};

// The system's connectivity state, when a backend for it can be loaded.
QNetworkInformation *networkInformation()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return loaded ? QNetworkInformation::instance() : nullptr;
}

} // namespace

NetworkGuard &NetworkGuard::instance()
{
    static NetworkGuard *guard = new NetworkGuard; // lives for the process
    return *guard;
}

NetworkGuard *NetworkGuard::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

NetworkGuard::NetworkGuard()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kNoticeDuration);
    connect(&m_timer, &QTimer::timeout, this, [] { dismiss(); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &NetworkGuard::noticeTextChanged);
}

QString NetworkGuard::noticeText() const
{
    return L10n::instance().tr(QStringLiteral("No Internet Connection"));
}

NetworkGuard::Probe NetworkGuard::check()
{
    NetworkGuard &self = instance();
    return self.m_check ? self.m_check : Probe(&NetworkGuard::_lookup);
}

void NetworkGuard::setCheck(Probe probe)
{
    instance().m_check = std::move(probe);
}

QCoro::Task<bool> NetworkGuard::isOnline()
{
    const Probe probe = check();
    co_return co_await probe();
}

QCoro::Task<bool> NetworkGuard::ensureOnline(QQuickItem *context)
{
    const QPointer<QQuickItem> screen(context);
    if (co_await isOnline())
        co_return true;
    // Only a screen that is still shown gets the notice.
    if (screen && screen->window())
        showNoInternet(screen);
    co_return false;
}

void NetworkGuard::showNoInternet(QQuickItem *context)
{
    dismiss();
    QQuickItem *item = createWindowOverlay(context, QString::fromLatin1(kNoticeUrl), {}, "NetworkGuard");
    if (!item)
        return;

    NetworkGuard &self = instance();
    self.m_notice = item;
    // However it goes (dismissed, or with its window), the state follows.
    connect(item, &QObject::destroyed, &self, [&self] {
        self.m_timer.stop();
        emit self.noticeShowingChanged();
    });
    self.m_timer.start();
    emit self.noticeShowingChanged();
}

void NetworkGuard::dismiss()
{
    NetworkGuard &self = instance();
    self.m_timer.stop();
    delete self.m_notice.data(); // announces the change when there was one
}

QCoro::Task<bool> NetworkGuard::_lookup()
{
    if (QNetworkInformation *info = networkInformation();
        info && info->reachability() == QNetworkInformation::Reachability::Disconnected)
        co_return false;
    const QString host = AddressSettings::value(AddressSettings::kReachabilityHost);
    if (host.isEmpty())
        co_return true; // no lookup configured: the system's state alone decides
    co_return co_await _resolve(host, kLookupTimeout);
}

QCoro::Task<bool> NetworkGuard::_resolve(QString host, std::chrono::milliseconds timeout)
{
    if (host.isEmpty())
        co_return false;
    HostLookup lookup;
    // Listen first, then start, so an answer given at once is not missed.
    SignalWait<bool> answer(&lookup, &HostLookup::finished, timeout);
    lookup.start(host);
    const std::optional<bool> reachable = co_await answer;
    co_return reachable.value_or(false);
}

#include "network_guard.moc"
