/*
 * Derives a page's name, URL and resource path from its module-relative QML file, and keeps route
 * builders in insertion order. A list holds the order and a hash the builders; every addition goes
 * through insert, which keeps the two in step.
 */
#include "route_map.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Both prefixes name the same resource folder, as a URL and as a QFile path, so they must change
// together.
const QString kModuleUrl = QStringLiteral("qrc:/qt/qml/Sumavel/");
const QString kModuleResource = QStringLiteral(":/qt/qml/Sumavel/");
} // namespace

QString RoutePage::screenName() const
{
    return QFileInfo(qmlFile).completeBaseName();
}

QUrl RoutePage::source() const
{
    return QUrl(kModuleUrl + qmlFile);
}

bool RoutePage::exists() const
{
    // Without the empty check, the path tested would be the module folder itself.
    return !qmlFile.isEmpty() && QFile::exists(kModuleResource + qmlFile);
}

QVariantMap RoutePage::toMap() const
{
    return {
        {QStringLiteral("screen"), screenName()},
        {QStringLiteral("source"), source()},
        {QStringLiteral("properties"), properties},
    };
}

RouteBuilder pageIgnoringArgs(const QString &qmlFile)
{
    // Captures the name by value, since the builder can outlive the caller's string.
    return [qmlFile](const QVariant &) { return RoutePage::of(qmlFile); };
}

RouteMap::RouteMap(std::initializer_list<std::pair<AppRoute, RouteBuilder>> entries)
{
    for (const auto &[route, builder] : entries)
        insert(route, builder);
}

void RouteMap::insert(AppRoute route, RouteBuilder builder)
{
    // Must run before the hash insert, or a new route would look present and miss the order list.
    if (!m_builders.contains(route))
        m_order.append(route);
    m_builders.insert(route, std::move(builder));
}

void RouteMap::addAll(const RouteMap &other)
{
    for (AppRoute route : other.m_order)
        insert(route, other.m_builders.value(route));
}
