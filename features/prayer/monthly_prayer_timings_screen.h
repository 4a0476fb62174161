#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The days of one Gregorian month with six prayer times each (Fajr,
// Sunrise, Dhuhr, Asr, Maghrib, Isha) in the user's time format. The times
// are computed when a row is read, so a settings change shows as soon as
// rows are drawn again.
class MonthlyTimesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MonthlyPrayerTimingsState")

public:
    enum Role { DayTextRole = Qt::UserRole + 1, TimesRole, IsTodayRole };

    explicit MonthlyTimesModel(QObject *parent = nullptr);

    // Shows the month of the date (its year and month).
    void setMonth(const QDate &anyDay);
    QDate firstDay() const { return m_first; }
    // Every row's times again (a new position or new settings).
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The six texts shown for one date (the engine's Sunset left out).
    static QStringList rowTimes(const QDate &date);

private:
    QDate m_first;
    int m_days = 0;
};

// The monthly timetable: the month shown, its title, the rows, the row
// height of the device class and the one-time jump that brings today's row
// to the bottom of the list. On phones the screen asks for landscape while
// it is open and gives the usual orientations back when it closes. A new
// position or new settings redraw every row, so the table never mixes two
// positions.
class MonthlyPrayerTimingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(int daysInMonth READ daysInMonth NOTIFY monthChanged)
    Q_PROPERTY(int todayRow READ todayRow NOTIFY monthChanged)
    Q_PROPERTY(MonthlyTimesModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool largeScreen READ largeScreen NOTIFY placedChanged)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY placedChanged)
    Q_PROPERTY(int barHeight READ barHeight NOTIFY placedChanged)

public:
    explicit MonthlyPrayerTimingsState(QObject *parent = nullptr);
    ~MonthlyPrayerTimingsState() override;

    // Logs the visit and shows the month of now.
    Q_INVOKABLE void start();
    // The first placement on screen (acted on once): a phone turns to
    // landscape-left.
    Q_INVOKABLE void placed(bool isPad);
    // -1 or +1: the month before or after, the day of the month kept where
    // the month has it (31 January + 1 gives the last day of February).
    Q_INVOKABLE void changeMonth(int step);
    // A delegate of today's row was built: after this turn of the event
    // loop scrollToBottom(row) is emitted once, however many asked.
    Q_INVOKABLE void requestScrollToBottom(int row);

    QString title() const;
    int daysInMonth() const { return m_daysInMonth; }
    int todayRow() const;
    MonthlyTimesModel *rows() { return &m_rows; }
    bool largeScreen() const { return m_largeScreen.value_or(false); }
    int rowHeight() const { return largeScreen() ? 70 : 65; }
    int barHeight() const { return largeScreen() ? 44 : 32; }
    QDateTime dateCurrentMonth() const { return m_dateCurrentMonth; }

    // The number of days of the date's month.
    static int _daysIn(const QDate &date);

signals:
    void monthChanged();
    void placedChanged();
    void scrollToBottom(int row);

private:
    QDateTime m_dateCurrentMonth;
    std::optional<bool> m_largeScreen;
    int m_daysInMonth = 0;
    bool m_scrollPending = false;
    bool m_turned = false;
    MonthlyTimesModel m_rows;
};
