#pragma once

#include "hp_calendar_view.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The seven Muslim holidays of the Hijri year of the selected day, with
// their Hijri and tabular Gregorian dates (moved by the user's Hijri
// adjustment).
class HolidaysModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by IslamicCalendarState")

public:
    enum Role { TitleRole = Qt::UserRole + 1, HijriTextRole, GregorianTextRole };

    struct Holiday
    {
        QString key;      // "1 Muharram"
        QString title;    // "Al-Hijira"
        QString pageName; // "Islamic New Year"
    };
    static const QList<Holiday> &table();

    explicit HolidaysModel(QObject *parent = nullptr);
    // The selected date decides the Hijri year; none leaves the years and
    // the Gregorian dates empty.
    void setSelectedDate(const std::optional<QDateTime> &date);

    // "1 Ramadan 1447" and "18 Feb 2026" of row k.
    QString hijriText(int row) const;
    QString gregorianText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<QDateTime> m_selected;
};

// The Hijri calendar screen: the month view's controller, the day it last
// reported, and the holiday list of that day's Hijri year. A holiday's
// info button opens its encyclopedia article in the web page.
class IslamicCalendarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HPCalendarController *controller READ controller CONSTANT)
    Q_PROPERTY(HolidaysModel *holidays READ holidays CONSTANT)

public:
    explicit IslamicCalendarState(QObject *parent = nullptr);

    // Opens the month view on the Hijri month of the adjusted day and logs
    // the visit.
    Q_INVOKABLE void start();
    // Row k's info button: the route webView with {"title", "url"}.
    Q_INVOKABLE void openInfo(QQuickItem *context, int row);

    HPCalendarController *controller() { return &m_controller; }
    HolidaysModel *holidays() { return &m_holidays; }
    std::optional<QDateTime> selectedDate() const { return m_selected; }

    // The web page's argument of row k: the page name as title, the
    // encyclopedia's base followed by the page name as url; an empty map
    // when the row does not exist or the base is not an https address.
    static QVariantMap infoArgs(int row);

    void _selectedDateChanged(const QDateTime &date, const QString &text);

private:
    HPCalendarController m_controller;
    HolidaysModel m_holidays;
    std::optional<QDateTime> m_selected;
    bool m_started = false;
};
