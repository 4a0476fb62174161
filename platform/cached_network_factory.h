#pragma once

#include <QQmlNetworkAccessManagerFactory>

// Network access of the QML engine (remote images such as profile photos)
// with a disk cache in the app's cache folder, so a photo shown once is
// not fetched again on every screen.
class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kCacheBytes = 50 * 1024 * 1024;
    QNetworkAccessManager *create(QObject *parent) override;
    static QString cacheDir();
};
