#include "cached_network_factory.h"

#include "app_directories.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

QString CachedNetworkFactory::cacheDir()
{
    return AppDirectories::instance().temporaryDir() + QStringLiteral("/image_cache");
}

QNetworkAccessManager *CachedNetworkFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(cacheDir());
    cache->setMaximumCacheSize(kCacheBytes);
    manager->setCache(cache);
    return manager;
}
