#pragma once

#include "base/ordered_json.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The alarm editor: a new alarm, or the record at `index` of the stored
// list. Holds the title, time, tone, repeat and weekdays, the prayer
// picker panel and the time popover; saving writes the whole list, queues
// the notifications and asks the view to close with the record (as JSON).
class AlarmAddScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // An integer, or undefined for a new alarm; read once, when the
    // editor opens.
    Q_PROPERTY(QVariant index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeChanged)
    Q_PROPERTY(int hour12 READ hour12 NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)
    Q_PROPERTY(bool pm READ pm NOTIFY timeChanged)
    Q_PROPERTY(QString toneName READ toneName NOTIFY toneNameChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY weekdaysChanged)
    Q_PROPERTY(QStringList prayerNames READ prayerNames CONSTANT)
    // The row the prayer wheel rests on (kept while the panel comes and goes).
    Q_PROPERTY(int wheelRow READ wheelRow NOTIFY wheelRowChanged)
    Q_PROPERTY(bool pickerInPlace READ pickerInPlace NOTIFY pickerChanged)
    Q_PROPERTY(bool pickerHiding READ pickerHiding NOTIFY pickerChanged)
    Q_PROPERTY(bool popoverOpen READ popoverOpen NOTIFY popoverOpenChanged)
    Q_PROPERTY(QColor theme READ theme NOTIFY themeChanged)

public:
    static constexpr int kPanelHeight = 220;
    static constexpr int kPanelSlideMs = 500;
    static constexpr int kPopoverWidth = 260;
    static constexpr int kPopoverHeight = 216;

    explicit AlarmAddScreenState(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { start(); }

    QVariant index() const;
    void setIndex(const QVariant &index);
    QString title() const { return m_title; }
    QDateTime time() const { return m_time; }
    // "h:mm AM" / "h:mm PM", no leading zero on the hour.
    QString timeText() const;
    int hour12() const;
    int minute() const { return m_time.time().minute(); }
    bool pm() const { return m_time.time().hour() >= 12; }
    QString toneName() const { return m_tone; }
    bool repeat() const { return m_repeat; }
    void setRepeat(bool repeat);
    QStringList weekdays() const { return m_weekdays; }
    QStringList prayerNames() const;
    int wheelRow() const { return m_wheelRow; }
    bool pickerInPlace() const { return m_pickerInPlace; }
    bool pickerHiding() const { return m_pickerHiding; }
    bool popoverOpen() const { return m_popoverOpen; }
    QColor theme() const;
    std::optional<QString> pendingTitle() const { return m_pendingTitle; }

    // Loads the list, fills the state from the edited record, logs the
    // visit. Runs once.
    Q_INVOKABLE void start();

    // The title button: puts the panel in place, or starts its slide out.
    Q_INVOKABLE void togglePicker();
    // The slide out ended: the panel is removed.
    Q_INVOKABLE void pickerHidden();
    // The wheel settled on a row.
    Q_INVOKABLE void wheelSettled(int row);
    Q_INVOKABLE void pickerCancel();
    Q_INVOKABLE void pickerDone();

    // The time box was tapped / the popover closed.
    Q_INVOKABLE void openPopover();
    Q_INVOKABLE void popoverClosed();
    // The popover's left edge for an anchor whose right edge is at
    // anchorRight: anchorRight - 260 within 16 .. max(16, width - 276).
    Q_INVOKABLE static qreal popoverLeft(qreal anchorRight, qreal screenWidth);
    // The wheel of the popover moved: hour 1..12, minute, AM/PM. The date
    // part of the time value stays.
    Q_INVOKABLE void setWheelTime(int hour12, int minute, bool pm);

    // The tone sheet closed with a tone name, or nothing.
    Q_INVOKABLE void toneChosen(const QVariant &tone);
    Q_INVOKABLE void chooseTone();
    // A tap on weekday index (0 Sunday .. 6 Saturday).
    Q_INVOKABLE void toggleDay(int index);

    // The save button.
    Q_INVOKABLE void save();

signals:
    void indexChanged();
    void titleChanged();
    void timeChanged();
    void toneNameChanged();
    void repeatChanged();
    void weekdaysChanged();
    void pickerChanged();
    void wheelRowChanged();
    void popoverOpenChanged();
    void themeChanged();
    void soundListRequested(const QString &tone);
    // Close the editor with the saved record (JSON text).
    void closeRequested(const QString &record);
    // The alarm could not be stored: the view shows a one-button alert and
    // the page stays open.
    void alertRequested(const QString &title, const QString &message, const QString &button);

private:
    void setTitle(const QString &title);
    void setTime(const QDateTime &time);
    bool editing() const;

    std::optional<int> m_index;
    QList<OrderedJsonObject> m_alarms;
    std::optional<OrderedJsonObject> m_edited;
    QString m_title;
    QDateTime m_time;
    QString m_tone;
    bool m_repeat = true;
    QStringList m_weekdays;
    std::optional<QString> m_pendingTitle;
    int m_wheelRow = 0;
    bool m_pickerInPlace = false;
    bool m_pickerHiding = false;
    bool m_popoverOpen = false;
    bool m_started = false;
};
