#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One grid position of the month view: the Hijri day number (empty for a
// blank), whether the cell is highlighted (today or selected) and whether
// the day is one of the seven Muslim holidays.
struct CalendarCell
{
    QString dayText;
    bool highlighted = false;
    bool holiday = false;
    bool operator==(const CalendarCell &) const = default;
};

// The grid's cells, row by row, Sunday first.
class CalendarCellsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by HPCalendarController")

public:
    enum Role { DayTextRole = Qt::UserRole + 1, HighlightedRole, HolidayRole };

    explicit CalendarCellsModel(QObject *parent = nullptr);
    void setCells(QList<CalendarCell> cells);
    const QList<CalendarCell> &cells() const { return m_cells; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CalendarCell> m_cells;
};

// The state of the Hijri month view: the month shown (counted from the
// Hijri month of today's plain date), its days, the grid, the selected
// cell and the two labels. The grid follows the unadjusted tabular
// calendar; the user's Hijri day adjustment decides which cell is today and
// moves the Gregorian label. Listeners are told through changed() after
// each change.
class HPCalendarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int monthOffset READ monthOffset NOTIFY changed)
    Q_PROPERTY(QString hijriLabel READ hijriLabel NOTIFY changed)
    Q_PROPERTY(QString gregorianLabel READ gregorianLabel NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY changed)
    Q_PROPERTY(int selectedCell READ selectedCell NOTIFY changed)
    Q_PROPERTY(CalendarCellsModel *cells READ cells CONSTANT)

public:
    // The seven days that carry a dot, "1 Muharram" … "10 Dhuʻl-Hijjah".
    static const QStringList &holidayKeys();

    using SelectionCallback = std::function<void(const QDateTime &date, const QString &text)>;

    explicit HPCalendarController(QObject *parent = nullptr);

    void setSelectionCallback(SelectionCallback callback) { m_onSelect = std::move(callback); }
    void setMonthOffset(int offset) { m_monthOffset = offset; }
    void setOpeningOffset(int offset) { m_openingOffset = offset; }
    void setHijriLabel(const QString &label);

    // Recomputes the month of the stored offset and tells the listeners.
    Q_INVOKABLE void setCalendarIndex(int offset);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // A tap on grid position i; blank positions are ignored.
    Q_INVOKABLE void didSelect(int cell);

    int monthOffset() const { return m_monthOffset; }
    int openingOffset() const { return m_openingOffset; }
    QString hijriLabel() const { return m_hijriLabel; }
    QString gregorianLabel() const { return m_gregorianLabel; }
    int rowCount() const { return m_rowCount; }
    int leadingBlanks() const { return m_leadingBlanks; }
    int selectedCell() const { return m_selectedCell; }
    const QList<QDateTime> &days() const { return m_days; }
    CalendarCellsModel *cells() { return &m_cells; }

    // "dd-MMM-yyyy" (en_US) of the date moved back by the Hijri adjustment.
    static QString _gregorian(const QDateTime &date);

signals:
    void changed();

private:
    void _select(const QDateTime &date, const QString &text);
    void _configureCells();

    int m_monthOffset = 0;
    int m_openingOffset = 0;
    QString m_hijriLabel = QStringLiteral("Label");
    QString m_gregorianLabel;
    SelectionCallback m_onSelect;
    QList<QDateTime> m_days;
    int m_leadingBlanks = 0;
    int m_selectedCell = -1;
    int m_rowCount = 0;
    CalendarCellsModel m_cells;
};
