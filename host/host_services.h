#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantHash>
#include <optional>

class DesktopHostChannels;
class ChannelEventStream;

// The host shell's answers to App's platform channels, on the desktop:
//   sumavel/widgets         widget data, theme, time format and the watch's
//                           settings are kept in the app-group store
//                           (AppGroup/preferences.json) and in JSON files
//                           beside it, where the companions read them;
//   sumavel/shortcuts       the quick action given with --shortcut;
//   sumavel/legacy_defaults legacy_defaults.json in the data directory;
//   sumavel/compass         --heading, or a slow sweep of 10 degrees a second;
//   sumavel/device_info     the locale's calendar and region;
//   sumavel/mail            a .eml file in outbox/;
//   sumavel/pdf             page count and page images through Qt Pdf;
//   quran/amr_audio         AMR recitations decoded into WAV files (libavcodec).
class HostServices : public QObject
{
    Q_OBJECT
public:
    explicit HostServices(const QString &dataDir, QObject *parent = nullptr);
    ~HostServices() override;

    void install(DesktopHostChannels *channels);
    void setPendingShortcut(const QString &type) { m_pendingShortcut = type; }
    void setHeading(std::optional<double> heading) { m_heading = heading; }

    QString appGroupDir() const;
    QString appGroupStorePath() const;
    QVariantHash appGroupValues() const { return m_group; }
    // The last settings dictionary for the watch, as JSON (keys in order).
    QByteArray watchSettingsJson() const;
    // Whether App has sent the watch a settings dictionary yet.
    bool hasWatchSettings() const;

    // The prayer-setting keys glance reads, copied from the app's store,
    // and the app's manual place as Manual_Location {"lat", "long"}.
    void mirrorPrayerSettings();

    // While held, the app-group store and files are not written at each
    // call but kept in memory (the last content of each), and written
    // together when released (or when the services end). The host holds
    // them during start-up: each write waits for the disk (a synchronous
    // flush), and the launch's first frame does not need them.
    void holdWrites();
    void releaseWrites();

signals:
    // App sent the watch a new settings dictionary (watchSettingsJson()).
    void watchSettingsChanged();

private:
    void mirrorManualLocation();
    void setGroup(const QString &key, const QVariant &value);
    void saveGroup();
    bool writeFile(const QString &name, const QByteArray &bytes);
    void startCompass(ChannelEventStream *stream);

    QString m_dataDir;
    QVariantHash m_group;
    bool m_holding = false;
    bool m_groupPending = false;
    QMap<QString, QByteArray> m_filesPending; // file name -> content
    QString m_pendingShortcut;
    std::optional<double> m_heading;
    double m_sweep = 0;
    QTimer m_compassTimer;
};
