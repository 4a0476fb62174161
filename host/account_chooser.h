#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The host's account chooser for the desktop stand-in of Google and Apple
// sign-in: an action sheet over the app listing the test accounts.
class AccountChooser : public QObject
{
    Q_OBJECT
public:
    // Installs the chooser into the desktop identity provider.
    static void install();
    // Shows the sheet; the chosen e-mail, nothing when it was cancelled.
    static QCoro::Task<std::optional<QString>> choose(QString providerId, QStringList emails);

    Q_INVOKABLE void pick(const QString &email) { m_choice = email; }

private:
    std::optional<QString> m_choice;
};
