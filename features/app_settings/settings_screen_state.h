#pragma once

#include "settings_data.h"
#include "platform/timer_source.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AudioPlayer;

// The entries of the settings list: for each of the six sections its
// header, then its rows, each with what the row draws.
class SettingsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreenState")

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header" or "row"
        SectionRole,
        RowRole,
        ImageRole,     // header image
        TitleRole,     // header title, or the title of a title-and-value row
        ValueRole,     // the current value of a title-and-value row
        LabelRole,     // the text of a single-label row
        AccessoryRole, // "edit", "arrow" or ""
        ControlRole,   // "", "switch", "time", "segmented" or "themeCircle"
        CheckedRole,   // switch state; selected segment (0/1) for "segmented"
        ControlTextRole, // the time box's text
        SegmentLabelsRole,
        NameRole,      // objectName of the row ("settingsRow_<section>_<row>")
    };

    struct Entry
    {
        QString kind;
        int section = 0;
        int row = -1;
        QString image;
        QString title;
        QString value;
        QString label;
        QString accessory;
        QString control;
        int checked = 0;
        QString controlText;
        QStringList segmentLabels;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
};

// The nine athan sounds of the sound overlay, the pending one marked.
class AthanSoundListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreenState")

public:
    enum Role { DisplayNameRole = Qt::UserRole + 1, FileNameRole, MarkedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setMarked(const std::optional<QString> &fileName);

private:
    std::optional<QString> m_marked;
};

// The state of the settings page (the home shell's fourth tab and the page
// of the route "settings"): the list of sections and rows built from the
// stored settings, the reaction to a tap on a row, the sheets' choices and
// the wheel picker at the bottom of the page. The view asks for an action
// sheet on sheetRequested and hands the chosen position back to choose().
class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool pickerShown READ pickerShown NOTIFY pickerChanged)
    Q_PROPERTY(int pickerKind READ pickerKind NOTIFY pickerChanged)
    Q_PROPERTY(QStringList pickerEntries READ pickerEntries NOTIFY pickerChanged)
    // The entry the wheel opened at; a new wheel is made on every open.
    Q_PROPERTY(int pickerOpenIndex READ pickerOpenIndex NOTIFY pickerChanged)
    Q_PROPERTY(int pickerSerial READ pickerSerial NOTIFY pickerChanged)
    Q_PROPERTY(int pendingPickerIndex READ pendingPickerIndex WRITE setPendingPickerIndex NOTIFY pendingPickerIndexChanged)
    // The view binds this to the page's visibility: the page starts when it
    // is first shown, not when the home shell builds its tab.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool soundOverlayShown READ soundOverlayShown NOTIFY soundOverlayChanged)
    Q_PROPERTY(AthanSoundListModel *sounds READ sounds CONSTANT)
    Q_PROPERTY(bool verseTimePopupShown READ verseTimePopupShown NOTIFY verseTimePopupChanged)
    Q_PROPERTY(int verseHour READ verseHour NOTIFY verseTimePopupChanged)
    Q_PROPERTY(int verseMinute READ verseMinute NOTIFY verseTimePopupChanged)

public:
    enum Picker { PickerNone, PickerLanguage, PickerImsak };
    Q_ENUM(Picker)

    // The action sheets of the page.
    enum Sheet {
        SheetCalculationMethod = SettingsChoices::CalculationMethod,
        SheetJuristicMethod = SettingsChoices::JuristicMethod,
        SheetAdjustMethod = SettingsChoices::AdjustMethod,
        SheetTimeFormat = SettingsChoices::TimeFormat,
        SheetDaylightSaving = SettingsChoices::DaylightSaving,
        SheetHijri,
        SheetLocation,
    };
    Q_ENUM(Sheet)

    // Sections of the list, in order.
    enum Section { ThemeSection, LanguageSection, CalendarSection, PrayerSection, NotificationSection, MosqueSection };
    Q_ENUM(Section)

    static constexpr int kLogDelayMs = 1000;

    explicit SettingsScreenState(QObject *parent = nullptr);
    // The page's end: the log timer is cancelled and the log written now.
    ~SettingsScreenState() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString address() const { return m_address.value_or(QString()); }
    std::optional<QString> addressText() const { return m_address; }
    bool soundOverlayShown() const { return m_soundOverlayShown; }
    AthanSoundListModel *sounds() { return &m_sounds; }
    std::optional<QString> pendingSound() const { return m_pendingSound; }
    bool verseTimePopupShown() const { return m_verseTimePopupShown; }
    int verseHour() const;
    int verseMinute() const;
    bool logTimerActive() const { return m_logTimer->isActive(); }

    SettingsListModel *rows() { return &m_rows; }
    bool pickerShown() const { return m_pickerShown; }
    int pickerKind() const { return m_pickerKind; }
    QStringList pickerEntries() const;
    int pickerOpenIndex() const { return m_pickerOpenIndex; }
    int pickerSerial() const { return m_pickerSerial; }
    int pendingPickerIndex() const { return m_pendingPickerIndex; }
    void setPendingPickerIndex(int index);

    // The page is shown: listeners, the first drawing and the visit event.
    Q_INVOKABLE void start();
    // Redraws the list from the store.
    Q_INVOKABLE void refresh();
    // A tap on a row.
    Q_INVOKABLE void select(int section, int row);
    // The entry at position index of a sheet was chosen.
    Q_INVOKABLE void choose(int sheet, int index);
    Q_INVOKABLE void openPicker(int kind, int index);
    Q_INVOKABLE void pickerCancel();
    Q_INVOKABLE void pickerDone();

    // Notification rows.
    // The switch of notification row 0 (prayers) or 1 (the Quran verse).
    Q_INVOKABLE void setSwitch(int row, bool on);
    Q_INVOKABLE void setPrayerNotification(bool on);
    Q_INVOKABLE void setQuranNotification(bool on);
    Q_INVOKABLE void openVerseTime();
    Q_INVOKABLE void closeVerseTime();
    // The verse time wheel settled on hour:minute.
    Q_INVOKABLE void setVerseTime(int hour, int minute);
    // The sound overlay.
    Q_INVOKABLE void tapSound(int row);
    Q_INVOKABLE void soundDone();
    Q_INVOKABLE void soundCancel();
    // The distance control reported a segment (0 km, 1 mile).
    Q_INVOKABLE void chooseDistance(int position);
    // The place search page closed with a PickedPlace, or with nothing.
    Q_INVOKABLE void placePicked(const QVariant &place);

    // Number of rows of a section as drawn now.
    int rowCount(int section) const;
    // The sheet's title and entries (translated), as the view shows them.
    static QString sheetTitle(int sheet);
    static QStringList sheetLabels(int sheet);

signals:
    void pickerChanged();
    void pendingPickerIndexChanged();
    // The view shows an action sheet; its entry at position i calls choose(sheet, i).
    void sheetRequested(int sheet, const QString &title, const QStringList &labels);
    // Routes of rows whose pages are built elsewhere.
    void routeRequested(const QString &route, bool present);
    // The theme row: the view presents the theme colour sheet.
    void themeColorRequested();
    // The manual location: the view presents the place search page and
    // hands what it closes with to placePicked().
    void placeSearchRequested();
    void alertRequested(const QString &title, const QString &message, const QString &button);
    void shownChanged();
    void addressChanged();
    void soundOverlayChanged();
    void verseTimePopupChanged();

private:
    // _store: announce the change, then _reload.
    void store();
    // _reload: redraw, then write the log 1 s after the last change.
    void reload();
    // Passes a store write's result on; when the store refused it, shows the
    // rows as stored and tells the user.
    bool kept(bool stored);
    void writeLog();
    QCoro::Task<void> loadAddress();
    QCoro::Task<void> automaticLocation();
    QCoro::Task<void> manualPlace(QVariant place);
    void setAddress(const std::optional<QString> &address);
    void applyLanguage();
    AudioPlayer &player();
    void rebuild();
    void chooseCalculation(SettingsChoices::Row row, int index);
    void chooseHijri(int index);
    void showHijriSheet();
    static bool quranNotificationOn();

    SettingsListModel m_rows;
    bool m_started = false;
    bool m_pickerShown = false;
    int m_pickerKind = PickerNone;
    int m_pickerOpenIndex = 0;
    int m_pickerSerial = 0;
    int m_pendingPickerIndex = 0;
    bool m_shown = false;
    std::optional<QString> m_address;
    bool m_soundOverlayShown = false;
    std::optional<QString> m_pendingSound;
    AthanSoundListModel m_sounds;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_verseTimePopupShown = false;
    PauseTimer *m_logTimer; // the settings log's pending write
    // Cleared when the page ends: answers that arrive later are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
