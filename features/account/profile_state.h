#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

struct CloudUser;

// The profile of a signed-in account: the cached name, e-mail and photo,
// the ways to the editor, the favourite verses and the tasbihs, logout and
// account deletion (with a fresh sign-in first when the last one is old).
class ProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY sessionChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY sessionChanged)
    Q_PROPERTY(QString email READ email NOTIFY sessionChanged)

public:
    explicit ProfileState(QObject *parent = nullptr);

    QString photoUrl() const;
    QString fullName() const;
    QString email() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void editProfile();
    Q_INVOKABLE void quranFavorites();
    Q_INVOKABLE void myTasbih();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void deleteAccount();

    // Whether the user signed in recently enough to be deleted.
    static bool signInIsRecent(const CloudUser &user);

signals:
    void screenChanged();
    void sessionChanged();

private:
    QCoro::Task<void> fetchLatestUserProfile();
    void afterReturn(QObject *result);
    QCoro::Task<void> logoutTapped();
    QCoro::Task<void> performLogout();
    QCoro::Task<void> deleteAccountTapped();
    QCoro::Task<void> performAccountDeletion();
    QCoro::Task<void> unlinkAllProviders();
    QCoro::Task<void> handleRecentLoginRequired();

    void resumeDeletion();

    QPointer<QQuickItem> m_screen;
    bool m_reauthPending = false; // a deletion waits for a fresh sign-in
};
