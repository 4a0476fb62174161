#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The privacy policy in a web view: the overlay shows from the first frame
// until the first page has finished or failed.
class PrivacyScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using QObject::QObject;

    // The policy's address (a build setting).
    QUrl pageUrl() const;
    bool loading() const { return m_loading; }
    Q_INVOKABLE void hideHud();

signals:
    void loadingChanged();

private:
    bool m_loading = true;
};
