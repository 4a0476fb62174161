#pragma once

#include "frame_group.h"
#include "prayer_cell_model.h"

#include <QColor>
#include <QDate>
#include <QObject>

class ExtensionDelegate;

// The day list: one day's six entries under the Gregorian and the Hijri
// date, with back and next buttons; on today's list the next entry is set
// off. The shown day moves by calendar days and is compared with today by
// local dates.
class PrayerTimesController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString dateDisplay READ dateDisplay NOTIFY displayChanged)
    Q_PROPERTY(QString gregorianLine READ gregorianLine NOTIFY displayChanged)
    Q_PROPERTY(QString hijriLine READ hijriLine NOTIFY displayChanged)
    Q_PROPERTY(PrayerCellModel *rows READ rows CONSTANT)
    Q_PROPERTY(FrameGroup *indicator READ indicator CONSTANT)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)
public:
    explicit PrayerTimesController(ExtensionDelegate *delegate, QObject *parent = nullptr);

    static QColor highlight() { return QColor(70, 166, 240); }

    void didBecomeActive() { updateController(); }
    void didDeactivate() {}
    Q_INVOKABLE void btnBackClicked();
    Q_INVOKABLE void btnNextClicked();
    void getDataFromSession();
    void updateController();

    QDate displayDate() const { return m_displayDate; }
    bool isPresentDate() const { return m_isPresentDate; }
    // The date line's two lines: the Gregorian date in the device's locale,
    // then the Hijri date. Each is drawn as a paragraph of its own, so an
    // Arabic first line does not turn the order of the second.
    QString dateDisplay() const { return m_gregorian + QLatin1Char('\n') + m_hijri; }
    QString gregorianLine() const { return m_gregorian; }
    QString hijriLine() const { return m_hijri; }
    QStringList arrPrayerTime() const { return m_arrPrayerTime; }
    PrayerCellModel *rows() { return &m_rows; }
    FrameGroup *indicator() { return &m_indicator; }

signals:
    void displayChanged();

private:
    void setupTableView();

    ExtensionDelegate *m_delegate;
    PrayerCellModel m_rows;
    FrameGroup m_indicator{0};
    QDate m_displayDate;
    QStringList m_arrPrayerTime;
    QString m_gregorian;
    QString m_hijri;
    bool m_isPresentDate = false;
    bool m_viewIsLoad = false;
};
