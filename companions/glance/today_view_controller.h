#pragma once

#include "glance_store.h"
#include "prayer_rows_model.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QObject>
#include <optional>
#include <QStringList>
#include <functional>

class LocationManager;
class UrlOpener;

// The widget's one view controller: today's five prayer times at the
// position the location source answers, under the prayer settings the host
// keeps in the app group, with the next prayer marked and a sound icon per
// prayer. Touching the widget opens the application.
class TodayViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PrayerRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QColor themeColor READ themeColor NOTIFY themeColorChanged)
public:
    enum class UpdateResult { NewData, NoData, Failed };

    using LocationProvider = std::function<LocationManager &()>;

    TodayViewController(const GlanceStore &appGroup, const GlanceStore &own, UrlOpener *opener,
                        LocationProvider locations = {}, QObject *parent = nullptr);

    static QColor defaultThemeColor() { return QColor::fromRgba(0xFF037AFF); }
    static QString openAppUrl() { return QStringLiteral("OpenVelquorMini://"); }

    PrayerRowsModel *rows() { return &m_rows; }
    QColor themeColor() const { return m_themeColor; }

    // Events of the widget host.
    void viewDidLoad();
    void viewWillAppear();
    Q_INVOKABLE void touchesBegan();
    void widgetPerformUpdate(const std::function<void(UpdateResult)> &completion);

    void getPrayerTimes();
    void compare_Prayer();
    void setContentData();
    void openMainApp();

    QGeoCoordinate location() const { return m_location; }
    QStringList arrPrayerTimes() const { return m_arrPrayerTimes; }
    QStringList arrPrayerComplete() const { return m_arrPrayerComplete; }
    // The row of the next prayer, -1 when every time has passed or none can be read.
    int nextPrayerRow() const { return m_nextRow; }

signals:
    void themeColorChanged();

private:
    struct EngineSettings
    {
        qint64 calculation = 0;
        qint64 juristic = 0;
        qint64 highLatitudes = 0;
        qint64 daylightSaving = 0;
        std::optional<double> placeZoneHours; // a manual place's offset, else the device's zone
        QByteArray placeZone;                 // a manual place's IANA zone, when the app knows it
    };
    EngineSettings readEngineSettings(const GlanceStore::Values &group) const;
    QStringList fivePrayerTimes(const EngineSettings &settings, qint64 format) const;
    void readThemeColor(const GlanceStore::Values &group);

    GlanceStore m_userdefault;
    GlanceStore m_own;
    UrlOpener *m_opener;
    LocationProvider m_locations;
    PrayerRowsModel m_rows;
    QGeoCoordinate m_location{0, 0};
    QStringList m_arrPrayerTimes;
    QStringList m_arrPrayerComplete;
    QStringList m_times24;
    int m_nextRow = -1;
    bool m_isPrayerNotificationOn = false;
    QList<bool> m_soundFlags;
    QColor m_themeColor = defaultThemeColor();
};
