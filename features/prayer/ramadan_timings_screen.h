#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// The days of Ramadan: the day number, the date in two lines, suhoor and
// iftar in the user's time format, and whether the row is today.
class RamadanDaysModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by RamadanTimingsState")

public:
    enum Role { DayRole = Qt::UserRole + 1, DateRole, WeekdayRole, SuhoorRole, IftarRole, IsTodayRole };

    explicit RamadanDaysModel(QObject *parent = nullptr);
    void setDays(const std::optional<QDateTime> &start, int count);
    // Every row's times again (a new position or new settings).
    void refresh();
    // The calendar date of row i at local midnight.
    QDateTime dateForRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QDate m_start;
    int m_count = 0;
};

// The Ramadan timetable screen: the title with the year of the last day,
// one row per day from the start date up to (not including) the end date,
// and sharing the table as a PDF file.
class RamadanTimingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY datesChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY datesChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    // How far the export is while sharing, "0%" to "100%".
    Q_PROPERTY(QString exportProgress READ exportProgress NOTIFY exportProgressChanged)
    Q_PROPERTY(RamadanDaysModel *days READ days CONSTANT)

public:
    explicit RamadanTimingsState(QObject *parent = nullptr);

    // Follows new remote dates, reads the dates, logs the visit.
    Q_INVOKABLE void start();
    // The share button: writes the PDF for a page as wide as the screen and
    // hands it to the share sheet, anchored on the screen's rectangle. A
    // second tap while one runs does nothing, nor does one that reaches the
    // page within kRepeatTapGuard after an export ended (a double tap).
    Q_INVOKABLE void share(QQuickItem *screen);
    static constexpr std::chrono::milliseconds kRepeatTapGuard{500};

    QString title() const { return m_title; }
    int dayCount() const { return m_dayCount; }
    bool sharing() const { return m_sharing; }
    QString exportProgress() const { return m_exportProgress; }
    RamadanDaysModel *days() { return &m_days; }
    std::optional<QDateTime> startDate() const { return m_start; }
    std::optional<QDateTime> endDate() const { return m_end; }

    void _updateRamadanDates();
    // The export and the share sheet; completes when both are done. Does
    // nothing while another runs or within kRepeatTapGuard after one.
    QCoro::Task<void> _sharePdf(double pageWidth, std::optional<QRectF> anchor);
    // The PDF's rows: "Day n", "dd MMM, ddd", suhoor, iftar.
    QList<QStringList> pdfRows() const;

    // Suhoor (Fajr less the imsak offset) and iftar (Maghrib) of a date.
    static std::pair<QString, QString> _suhoorIftar(const QDateTime &date);
    static QString _formatHHmm(int minutes, int format);
    static QString _percTime(int minutes);

signals:
    void datesChanged();
    void sharingChanged();
    void exportProgressChanged();

private:
    void setSharing(bool on);

    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    int m_dayCount = 0;
    QString m_title;
    bool m_sharing = false;
    QString m_exportProgress;
    QElapsedTimer m_sinceShared; // since the last export ended
    bool m_started = false;
    RamadanDaysModel m_days;
};

// The PDF's title: "Ramadan Timing 2026" in the current language with its
// "2026" taken out, then the end date's year when there is one.
QString ramadanPdfTitle(const std::optional<QDateTime> &end);
