#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// The remote-configuration client: fetches the remotely configured values,
// activates them, and answers reads of the active values. Every value is
// read as text, as the remote console keeps them.
class RemoteConfigSource
{
public:
    struct Settings
    {
        std::chrono::seconds fetchTimeout{60};
        std::chrono::seconds minimumFetchInterval{0};
    };
    // Outcome of a fetch: nothing on success, else the error text.
    using FetchError = std::optional<QString>;

    virtual ~RemoteConfigSource() = default;
    virtual void setSettings(const Settings &settings) = 0;
    // Fetches and activates the values.
    virtual QCoro::Task<FetchError> fetchAndActivate() = 0;
    // The active value of a key; empty when the key is not configured.
    virtual QString stringValue(const QString &key) const = 0;

    static RemoteConfigSource &instance();
    static void setInstance(RemoteConfigSource *source); // nullptr restores the desktop one
};

// Desktop: the values live in a JSON file in the data directory,
// remote_config.json, one object from key to value. Texts are taken as
// they are; numbers and booleans become their JSON text; objects and arrays
// their compact JSON; null counts as not configured. A missing, malformed or
// oversized (over kMaxFileBytes) file fails the fetch and keeps the values
// active before it.
class DesktopRemoteConfig : public RemoteConfigSource
{
public:
    static constexpr auto kFileName = "remote_config.json";
    // A larger file is refused without being read.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20; // 1 MiB

    void setSettings(const Settings &settings) override { m_settings = settings; }
    QCoro::Task<FetchError> fetchAndActivate() override;
    QString stringValue(const QString &key) const override { return m_active.value(key); }

    QString filePath() const;
    // Reads a file of the shape above; the error text when it cannot.
    static FetchError read(const QString &path, QHash<QString, QString> *values);

private:
    Settings m_settings;
    QHash<QString, QString> m_active;
    std::optional<QDateTime> m_lastFetch;
};
