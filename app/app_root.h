#pragma once

#include "core/navigation/app_orientation.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// State of the root application: the key whose change rebuilds the whole
// screen tree (language and theme), the writing direction, and whether the
// home shell has been shown in this process (a rebuild then lands there
// instead of on the splash screen).
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString rootKey READ rootKey NOTIFY rootKeyChanged)
    Q_PROPERTY(bool isRTL READ isRTL NOTIFY rootKeyChanged)
    Q_PROPERTY(bool homeShown READ homeShown WRITE setHomeShown NOTIFY homeShownChanged)
    Q_PROPERTY(QVariantMap homePage READ homePage NOTIFY rootKeyChanged)

public:
    static AppRoot &instance();
    static AppRoot *create(QQmlEngine *, QJSEngine *);

    QString rootKey() const;
    bool isRTL() const;
    bool homeShown() const;
    void setHomeShown(bool shown);
    // The page the root shows after a (re)build: the home shell once it has
    // been shown or when the launch goes straight to a page, else the splash
    // screen ({"source", "properties"}).
    QVariantMap homePage() const;
    // A launch straight to a page, known before the root is built: the root
    // starts on the home shell (past the splash and the intro), which opens
    // the waiting page above its tabs.
    static void startOnHomeShell();
    // Whether the root, when it is built, starts on the home shell because
    // the launch goes straight to a page (and so never shows the splash).
    static bool startsOnHomeShell();

signals:
    void rootKeyChanged();
    void homeShownChanged();

private:
    AppRoot();
};
