#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// Checks that the internet is reachable before a network action, and shows
// the short "No Internet Connection" notice over the calling screen when it
// is not. At most one notice shows at a time; it goes after 1.5 s.
//
// A screen context is the screen's item: the notice goes into the overlay
// layer of the window that shows it (its content item).
class NetworkGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool noticeShowing READ noticeShowing NOTIFY noticeShowingChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeTextChanged)

public:
    using Probe = std::function<QCoro::Task<bool>()>;
    static constexpr std::chrono::milliseconds kNoticeDuration{1500};
    static constexpr std::chrono::milliseconds kLookupTimeout{3000};
    static constexpr auto kNoticeUrl = "qrc:/qt/qml/Sumavel/core/NoInternetNotice.qml";

    static NetworkGuard &instance();
    static NetworkGuard *create(QQmlEngine *, QJSEngine *);

    // The probe's answer; a failed or slow probe counts as offline.
    static QCoro::Task<bool> isOnline();
    // Probes; when offline and the screen is still shown, shows the notice.
    static QCoro::Task<bool> ensureOnline(QQuickItem *context);
    // Replaces any notice showing with a new one over the context's window;
    // does nothing when the context is not in a window.
    static void showNoInternet(QQuickItem *context);
    static void dismiss();

    // The probe in use, _lookup unless one was set.
    static Probe check();
    static void setCheck(Probe probe); // an empty probe restores _lookup
    // The default probe: the system's connectivity state when it knows the
    // device is disconnected, else a name lookup of the reachability host
    // (a build setting) that must give an address within 3 s. With no host
    // configured the system's state alone decides.
    static QCoro::Task<bool> _lookup();
    // A name lookup: true when the first address comes back in time.
    static QCoro::Task<bool> _resolve(QString host, std::chrono::milliseconds timeout);

    bool noticeShowing() const { return !m_notice.isNull(); }
    QQuickItem *notice() const { return m_notice; }
    QString noticeText() const;

signals:
    void noticeShowingChanged();
    void noticeTextChanged();

private:
    NetworkGuard();

    Probe m_check;
    QPointer<QQuickItem> m_notice;
    QTimer m_timer;
};
