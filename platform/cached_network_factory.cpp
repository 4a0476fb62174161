/*
 * Builds each network manager with its own cache object over the pictures folder; the manager owns
 * the cache, and the given parent owns the manager.
 */
#include "cached_network_factory.h"

#include "disk_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

QString CachedNetworkFactory::cacheDir()
{
    return DiskCache::folder(DiskCache::Kind::Pictures);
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
