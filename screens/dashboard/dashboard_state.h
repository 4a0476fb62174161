#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class CompassSubscription;

// The state of the dashboard, the first tab: the next prayer and the live
// countdown to it, the day's five prayer rows, the date lines, the Ramadan
// countdown, the place name and the Qibla figures. The view only draws
// these values; start() subscribes and computes, and the destructor (with
// the view) releases the timers and subscriptions.
class DashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString nextPrayerName READ nextPrayerName NOTIFY changed)
    Q_PROPERTY(QString nextPrayerLabel READ nextPrayerLabel NOTIFY changed)
    Q_PROPERTY(QString nextTimeText READ nextTimeText NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
    Q_PROPERTY(QStringList rowTexts READ rowTexts NOTIFY changed)
    Q_PROPERTY(QStringList rowStates READ rowStates NOTIFY changed)
    Q_PROPERTY(QStringList rowLabels READ rowLabels NOTIFY changed)
    Q_PROPERTY(int nextRow READ nextRow NOTIFY changed)
    Q_PROPERTY(QString artName READ artName NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString hijriText READ hijriText NOTIFY changed)
    Q_PROPERTY(QString sunriseText READ sunriseText NOTIFY changed)
    Q_PROPERTY(QString sunsetText READ sunsetText NOTIFY changed)
    Q_PROPERTY(bool nextDayMode READ nextDayMode NOTIFY changed)

    Q_PROPERTY(bool inRamadan READ inRamadan NOTIFY changed)
    Q_PROPERTY(QStringList ramadanCounts READ ramadanCounts NOTIFY changed)
    Q_PROPERTY(QString ramadanTitle READ ramadanTitle NOTIFY changed)

    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY changed)
    Q_PROPERTY(QString qiblaText READ qiblaText NOTIFY changed)
    Q_PROPERTY(double qiblaAngle READ qiblaAngle NOTIFY changed)
    Q_PROPERTY(bool accessGranted READ accessGranted NOTIFY changed)

    Q_PROPERTY(QString homeScreenType READ homeScreenType NOTIFY changed)
    Q_PROPERTY(QStringList wishes READ wishes NOTIFY changed)

public:
    enum class RowState { next, remain, complete };
    Q_ENUM(RowState)

    explicit DashboardState(QObject *parent = nullptr);
    ~DashboardState() override;

    // Subscribes to the notifiers and computes everything once.
    Q_INVOKABLE void start();
    // The permission step of the launch pop-ups; the view runs it once
    // after its first frame.
    Q_INVOKABLE void viewDidLoadPopups();

    QString nextPrayerName() const { return m_nextName; }
    QString nextPrayerLabel() const;
    QString nextTimeText() const { return m_nextTime; }
    QString countdownText() const { return m_countdown; }
    QStringList rowTexts() const { return m_rowTexts; }
    QStringList rowStates() const;
    QStringList rowLabels() const;
    int nextRow() const { return m_nextRow; }
    QString artName() const { return m_artName; }
    QString dateText() const { return m_dateText; }
    QString hijriText() const { return m_hijriText; }
    QString sunriseText() const { return m_sunrise; }
    QString sunsetText() const { return m_sunset; }
    bool nextDayMode() const { return m_nextDay; }
    QList<RowState> rowStateValues() const { return m_rowStates; }
    QStringList currentTimes() const { return m_times; }

    bool inRamadan() const { return m_inRamadan; }
    QStringList ramadanCounts() const { return m_ramadanCounts; }
    QString ramadanTitle() const;
    std::optional<QDateTime> ramadanStartMoment() const { return m_ramadanStart; }
    bool ramadanTimerActive() const { return m_ramadanTimer.isActive(); }
    bool prayerTimerActive() const { return m_prayerTimer.isActive(); }

    QString locationLabel() const { return m_locationLabel; }
    QString qiblaText() const { return m_qiblaText; }
    double qiblaBearing() const { return m_qiblaBearing; }
    std::optional<double> heading() const { return m_heading; }
    // Radians to turn the arrow: 0 without a heading, else bearing - heading.
    double qiblaAngle() const;
    bool accessGranted() const { return m_accessGranted; }

    // HomeScreenType, "1" when absent.
    QString homeScreenType() const;
    // Stores a different display mode and rebuilds; the same one stores nothing.
    Q_INVOKABLE void switchHomeScreenType(const QString &value);
    QStringList wishes() const { return m_wishes; }
    // A wish drawn at random, empty when there are none.
    Q_INVOKABLE QString randomWish() const;
    // Shares a text with the product lines and the store link.
    Q_INVOKABLE bool shareWish(const QString &text) const;
    // Opens the application's page in the system settings (the location alert's "Ok").
    Q_INVOKABLE void openAppSettings() const;

    // The board's layout for a screen size: tops and heights of its
    // elements ("headerImageH", "locationTop", "locationH", "aiTop", "aiH",
    // "aiW", "prayerTop", "prayerH", "calendarTop", "calendarH", "countTop",
    // "countH", "quranTop", "cardH", "qiblaTop", "tasbihTop", "wuduTop",
    // "wuduH", "pillarTitleTop", "pillarTitleH", "pillarsTop", "pillarsH",
    // "boardH") and "isPad".
    Q_INVOKABLE static QVariantMap metrics(const QSizeF &screen);

    // The display label of a prayer name ("Fajr" -> translated "fajr",
    // each word capitalised).
    static QString prayerLabel(const QString &name);
    static QString swiftCapitalized(const QString &text);
    // One engine time as the dashboard shows it in the stored time format.
    static QString formatTime(const QString &text, bool nextDay = false);
    // "d-m-y" by calendar arithmetic (no range check), or nothing.
    static std::optional<QDate> parseDdMmYyyy(const std::optional<QString> &text);
    static const QStringList &sixNames();

    // Entry points of the listeners and timers, public for tests.
    void comparePrayer();
    void tick();
    void startRamadanCountDown();
    void updateRamadanTimer();
    QCoro::Task<void> updateLocationLabel();
    QCoro::Task<void> handleAuthorizationStatus();
    QCoro::Task<void> recheckAuthorization();
    QCoro::Task<void> manageCurrentLocation();

signals:
    void changed();
    // Access was refused: the view shows the location alert.
    void locationAlertRequested();

private:
    QStringList timesFor(const QDate &date) const;
    void dataUpdateForHome1(const QStringList &times, const QDateTime &date);
    void remainingTimeForNextPrayer();
    void remainingTimeForNextDay();
    QCoro::Task<void> onAuthorized();
    void onLocationChanged();
    void loadWishes();

    bool m_started = false;
    QStringList m_times;
    int m_target = 0; // index into m_times the countdown aims at
    bool m_nextDay = false;
    QDateTime m_computedAt;
    QString m_nextName = QStringLiteral("-");
    QString m_nextTime = QStringLiteral("-");
    QString m_countdown = QStringLiteral("-");
    QStringList m_rowTexts;
    QList<RowState> m_rowStates;
    int m_nextRow = 0;
    QString m_artName = QStringLiteral("Maghrib");
    QString m_dateText = QStringLiteral("------");
    QString m_hijriText = QStringLiteral("-");
    QString m_sunrise = QStringLiteral("-");
    QString m_sunset = QStringLiteral("-");
    QTimer m_prayerTimer;

    std::optional<QDateTime> m_ramadanStart;
    bool m_inRamadan = false;
    QStringList m_ramadanCounts;
    QTimer m_ramadanTimer;

    QString m_locationLabel = QStringLiteral("No Location");
    QString m_qiblaText = QStringLiteral("Please enabled location for accurate qibla direction.");
    double m_qiblaBearing = 0;
    std::optional<double> m_heading;
    bool m_accessGranted = false;
    QPointer<CompassSubscription> m_compass;

    QStringList m_wishes;
};
