#pragma once

#include <QObject>
#include <functional>

class InterfaceController;
class MosqueLists;
class PrayerTimesController;
class TasbihController;

// The watch app's four pages (next prayer, day list, mosques, tasbih). A
// page is active while it is the current page and the window is shown; it
// hears when it becomes active and when it stops being so.
class WristPages : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QObject *nextPrayer READ nextPrayer CONSTANT)
    Q_PROPERTY(QObject *dayList READ dayList CONSTANT)
    Q_PROPERTY(QObject *mosques READ mosques CONSTANT)
    Q_PROPERTY(QObject *tasbih READ tasbih CONSTANT)
public:
    static constexpr int kPageCount = 4;

    WristPages(InterfaceController *nextPrayer, PrayerTimesController *dayList, MosqueLists *mosques,
               TasbihController *tasbih, QObject *parent = nullptr);

    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    void setShown(bool shown);
    // The active page, -1 when none is.
    int activePage() const { return m_shown ? m_current : -1; }

    QObject *nextPrayer() const;
    QObject *dayList() const;
    QObject *mosques() const;
    QObject *tasbih() const;

signals:
    void currentPageChanged();

private:
    void setActive(int page);

    InterfaceController *m_nextPrayer;
    PrayerTimesController *m_dayList;
    MosqueLists *m_mosques;
    TasbihController *m_tasbih;
    int m_current = 0;
    bool m_shown = false;
    int m_active = -1;
};
