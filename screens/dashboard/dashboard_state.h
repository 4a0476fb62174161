#pragma once

#include "core/location_service.h"
#include "features/prayer/next_prayer.h"
#include "promo_popup_state.h"

#include <QDateTime>
#include <QSizeF>
#include <QVariantList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QColor>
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

    // The next prayer, its row and the day's figures (with each new computation).
    Q_PROPERTY(QString nextPrayerName READ nextPrayerName NOTIFY prayerChanged)
    Q_PROPERTY(QString nextPrayerLabel READ nextPrayerLabel NOTIFY prayerChanged)
    Q_PROPERTY(QString nextTimeText READ nextTimeText NOTIFY prayerChanged)
    Q_PROPERTY(QStringList rowTexts READ rowTexts NOTIFY prayerChanged)
    Q_PROPERTY(QStringList rowStates READ rowStates NOTIFY prayerChanged)
    Q_PROPERTY(QStringList rowLabels READ rowLabels NOTIFY prayerChanged)
    Q_PROPERTY(int nextRow READ nextRow NOTIFY prayerChanged)
    Q_PROPERTY(QString artName READ artName NOTIFY prayerChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY prayerChanged)
    Q_PROPERTY(QString hijriText READ hijriText NOTIFY prayerChanged)
    Q_PROPERTY(QString sunriseText READ sunriseText NOTIFY prayerChanged)
    Q_PROPERTY(QString sunsetText READ sunsetText NOTIFY prayerChanged)
    Q_PROPERTY(QString sunriseLine READ sunriseLine NOTIFY prayerChanged)
    Q_PROPERTY(QString sunsetLine READ sunsetLine NOTIFY prayerChanged)
    Q_PROPERTY(bool nextDayMode READ nextDayMode NOTIFY prayerChanged)
    // The countdown, every second.
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)

    // The Ramadan countdown, every second before Ramadan.
    Q_PROPERTY(bool inRamadan READ inRamadan NOTIFY ramadanChanged)
    Q_PROPERTY(QStringList ramadanCounts READ ramadanCounts NOTIFY ramadanCountsChanged)
    Q_PROPERTY(QString ramadanTitle READ ramadanTitle NOTIFY ramadanChanged)
    Q_PROPERTY(QStringList ramadanUnits READ ramadanUnits NOTIFY ramadanChanged)
    // The board's four counts share the width countArea (set by the view):
    // {size, bold, gap} of their type and of the space either side of each
    // ":" (see countFit).
    Q_PROPERTY(double countArea READ countArea WRITE setCountArea NOTIFY countFitChanged)
    Q_PROPERTY(QVariantMap countLayout READ countLayout NOTIFY countFitChanged)

    // The place and the Qibla figures; the arrow's angle follows the compass.
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY placeChanged)
    Q_PROPERTY(QString qiblaText READ qiblaText NOTIFY placeChanged)
    Q_PROPERTY(bool accessGranted READ accessGranted NOTIFY placeChanged)
    Q_PROPERTY(double qiblaAngle READ qiblaAngle NOTIFY headingChanged)
    // Access was refused: the location alert is shown.
    Q_PROPERTY(bool locationAlertShown READ locationAlertShown NOTIFY locationAlertShownChanged)

    // The display mode: the card board ("1") or the Ramadan mode ("0"),
    // and the choice dialog.
    Q_PROPERTY(QString homeScreenType READ homeScreenType NOTIFY displayModeChanged)
    Q_PROPERTY(bool boardMode READ boardMode NOTIFY displayModeChanged)
    Q_PROPERTY(bool modeDialogShown READ modeDialogShown NOTIFY displayModeChanged)
    Q_PROPERTY(QString modeSelection READ modeSelection NOTIFY displayModeChanged)
    // The dialog's choices {value, label} in order, and their pictures
    // (the selected one marked).
    Q_PROPERTY(QVariantList modeChoices READ modeChoices NOTIFY languageTextsChanged)
    Q_PROPERTY(QStringList modeIcons READ modeIcons NOTIFY displayModeChanged)
    // The Ramadan mode's assistant button picture, and the tint of the
    // cards' icons (none with the default theme: they keep their colours).
    Q_PROPERTY(QString assistantBarIcon READ assistantBarIcon NOTIFY themeChanged)
    Q_PROPERTY(QVariant iconTint READ iconTint NOTIFY themeChanged)
    // The board's pictures by their plain name ("icon_quran", "wudu",
    // "clock", "iconGrediantSquare", ...): {name, tint} of the variant to
    // draw for the theme, the device class and the reading direction
    // (see pictureFor and tintFor).
    Q_PROPERTY(QVariantMap art READ art NOTIFY artChanged)

    Q_PROPERTY(QStringList wishes READ wishes NOTIFY wishesChanged)
    // The wish the Ramadan mode shows, drawn once when the wishes are read.
    Q_PROPERTY(QString wishText READ wishText NOTIFY wishesChanged)

    // The size the board is laid out for (set by the view), its layout
    // (see metrics()) and the pictures that depend on it.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(QString headerArt READ headerArt NOTIFY prayerChanged)
    Q_PROPERTY(QString assistantArt READ assistantArt NOTIFY layoutChanged)

    // The view that shows this state: pop-ups are presented over it, and
    // late results apply only while it is shown.
    Q_PROPERTY(QQuickItem *viewItem READ screen WRITE setScreen NOTIFY screenChanged)
    // Whether the view can be seen (not hidden, not covered by another page
    // or tab). Out of sight the countdowns do not tick; back in sight they
    // show the current second at once and tick again.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // The announcement card over the dashboard and its texts.
    Q_PROPERTY(bool offerShown READ offerShown NOTIFY offerChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerSubtitle READ offerSubtitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerDescription READ offerDescription NOTIFY offerChanged)

public:
    enum class RowState { next, remain, complete };
    Q_ENUM(RowState)

    explicit DashboardState(QObject *parent = nullptr);
    ~DashboardState() override;

    // Subscribes to the notifiers and computes everything once.
    Q_INVOKABLE void start();
    // The view is built: start(), then the launch pop-ups after its first frame.
    Q_INVOKABLE void viewLoaded();
    // The launch pop-ups, once after the view's first frame: the marketing
    // pop-up, the update check, the rating pop-up, the location request and
    // the theme sheet; after a language or theme change only the last two.
    Q_INVOKABLE void viewDidLoadPopups();
    // The marketing pop-up when its texts are set, its campaign was not
    // taken up and the launch count matches popup_frequency.
    bool showMarketingPopupIfNeeded();
    // The pop-up's configuration when it is due now, else nothing.
    static std::optional<PromoPopupConfiguration> marketingPopupConfiguration();
    // The marketing button: opens an http(s) link once and remembers it.
    static void marketingPopupButtonTap(const QString &link);
    // "#rrggbb" in lower case.
    static QString hexString(const QColor &color);
    // Shows or hides the announcement card by the remote offer settings.
    void showOfferAndAnnouncementPopup();
    // Remote configuration arrived: the campaign image, the card.
    void onConfigRefreshed();
    // Opens the daily timetable once its banner is decoded.
    Q_INVOKABLE void openPrayerTimings() { openPrayerTimingsWhenReady(); }
    QCoro::Task<void> openPrayerTimingsWhenReady();
    Q_INVOKABLE void offerButton();
    Q_INVOKABLE void closeOffer();
    bool offerShown() const { return m_offerShown; }
    QString offerTitle() const;
    QString offerSubtitle() const;
    QString offerDescription() const;
    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);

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
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool on);

    QString locationLabel() const { return m_locationLabel; }
    QString qiblaText() const { return m_qiblaText; }
    double qiblaBearing() const { return m_qiblaBearing; }
    std::optional<double> heading() const { return m_heading; }
    // Radians to turn the arrow: 0 without a heading, else bearing - heading.
    double qiblaAngle() const;
    bool accessGranted() const { return m_accessGranted; }
    bool locationAlertShown() const { return m_locationAlertShown; }
    // The alert's buttons: "Ok" opens the system settings, "Cancel" only closes.
    Q_INVOKABLE void closeLocationAlert(bool openSettings);
    // The location alert is asked for once per launch (per process); tests
    // that start a new "launch" forget that it was.
    static void _forgetLocationAsked();

    // HomeScreenType, "1" when absent.
    QString homeScreenType() const;
    // Stores a different display mode and rebuilds; the same one stores nothing.
    Q_INVOKABLE void switchHomeScreenType(const QString &value);
    bool boardMode() const { return homeScreenType() == QLatin1String("1"); }
    bool modeDialogShown() const { return m_modeDialogShown; }
    QString modeSelection() const { return m_modeSelection; }
    QVariantList modeChoices() const;
    QStringList modeIcons() const;
    // The dialog opens with the current mode selected; a tap outside closes
    // it without a choice; "Switch Mode" closes it and stores the selection.
    Q_INVOKABLE void openModeDialog();
    Q_INVOKABLE void selectMode(const QString &value);
    Q_INVOKABLE void closeModeDialog();
    Q_INVOKABLE void confirmModeDialog();
    QString assistantBarIcon() const;
    QVariant iconTint() const;
    QVariantMap art() const;
    // The plain names the board draws.
    static const QStringList &boardPictures();
    // The catalogue variant of a plain picture: its mirrored "Right" form
    // in right-to-left languages (the tasbih), its "Bold" template form
    // with a theme other than the default, its "Ipad" form on tablets;
    // each only when the catalogue has it.
    static QString pictureFor(const QString &plain, bool defaultTheme, bool pad, bool rtl);
    // The tint of a drawn picture: the theme colour for template pictures
    // (with the default theme only the patterns, row marks and chevron,
    // which are drawn in the theme colour in every theme), else none, so a
    // coloured picture keeps its colours.
    static QVariant tintFor(const QString &plain, const QString &drawn, bool defaultTheme, const QColor &theme);

    QStringList wishes() const { return m_wishes; }
    QString wishText() const { return m_wishText; }
    // A wish drawn at random, empty when there are none.
    Q_INVOKABLE QString randomWish() const;

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF &size);
    QVariantMap layout() const { return m_layout; }
    QString headerArt() const;
    QString assistantArt() const;
    // "Sunrise = 06:37", the other way round in right-to-left languages.
    QString sunriseLine() const;
    QString sunsetLine() const;
    struct CountFit
    {
        qreal size = 0;
        bool bold = false;
        qreal gap = 0;
        bool operator==(const CountFit &) const = default;
    };
    // The type of the four counts in a width `area`: from the base size
    // (30 regular on phones; bold 257 x 0.27 on tablets whose shortest side
    // is 1000 points or more, 257 x 0.19 on other tablets) down one point
    // at a time, the first size at which the counts and three ":" leave at
    // least 24 points over, else the smallest size tried (15 on phones,
    // half the base on tablets); the gap is a sixth of what is left over.
    static CountFit countFit(const QStringList &counts, qreal area, const QSizeF &screen);
    double countArea() const { return m_countArea; }
    void setCountArea(double area);
    QVariantMap countLayout() const;
    // "Days", "Hours", "Mins", "Secs" in the current language.
    QStringList ramadanUnits() const;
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
    // "d-m-y" by calendar arithmetic (no range check), or nothing.
    static std::optional<QDate> parseDdMmYyyy(const std::optional<QString> &text);
    // The Gregorian days of 1 Ramadan and 1 Shawwal in the civil Hijri
    // calendar (with the Hijri day adjustment), of the current Hijri year
    // until its 1 Shawwal, then of the next.
    static std::pair<QDate, QDate> civilRamadan(const QDate &today);
    static const QStringList &sixNames();

    // Entry points of the listeners and timers, public for tests.
    void comparePrayer();
    void tick();
    void onTheSecond(QTimer &timer);
    void startRamadanCountDown();
    void updateRamadanTimer();
    QCoro::Task<void> updateLocationLabel();
    QCoro::Task<void> handleAuthorizationStatus();
    QCoro::Task<void> recheckAuthorization();
    QCoro::Task<void> manageCurrentLocation();
    void showKnownQibla();

signals:
    void prayerChanged();
    void countdownChanged();
    void ramadanChanged();
    // Only the counts: the rest of the Ramadan card stays as it is.
    void ramadanCountsChanged();
    void placeChanged();
    void headingChanged();
    void locationAlertShownChanged();
    void displayModeChanged();
    void wishesChanged();
    void layoutChanged();
    void themeChanged();
    void languageTextsChanged();
    void artChanged();
    void countFitChanged();
    // Access was refused: the location alert is shown.
    void locationAlertRequested();
    void screenChanged();
    void onScreenChanged();
    void offerChanged();

private:
    void dataUpdateForHome1(const NextPrayer &next);
    void remainingTimeForNextPrayer();
    void remainingTimeForNextDay();
    // Sets the countdown for now; false when the prayer's minute has come.
    bool updateCountdown(const QDateTime &now);
    void languageChanged();
    QCoro::Task<void> onAuthorized();
    void onLocationChanged();
    void loadWishes();
    // The view is still shown (a state without a view counts as shown).
    bool mounted() const;
    QCoro::Task<void> askLocationThenTheme();
    void refitCounts();

    QPointer<QQuickItem> m_screen;
    bool m_hadScreen = false;
    bool m_offerShown = false;
    bool m_started = false;
    bool m_onScreen = true;
    NextPrayer m_next;
    QStringList m_times;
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

    // The place's name; a neutral placeholder while the position is known
    // and its name is not yet.
    QString m_locationLabel = LocationService::pendingPlaceText();
    bool m_placeNamed = false; // m_locationLabel names the place
    quint64 m_labelTurn = 0;   // the newest label request
    quint64 m_qiblaTurn = 0;   // the newest Qibla text request
    QString m_qiblaText = QStringLiteral("Please enabled location for accurate qibla direction.");
    double m_qiblaBearing = 0;
    std::optional<double> m_heading;
    bool m_headingUnshown = false; // a heading came while out of sight
    bool m_accessGranted = false;
    QPointer<CompassSubscription> m_compass;

    bool m_locationAlertShown = false;

    bool m_modeDialogShown = false;
    QString m_modeSelection;

    QStringList m_wishes;
    QString m_wishText;

    QSizeF m_viewSize;
    double m_countArea = 0;
    CountFit m_countFit;
    QVariantMap m_layout;
};
