/*
 * Resolves image names to asset paths and resource URLs through one catalogue, built from the
 * tables of app_image_data.h on first use and only read afterwards. path() is the strict lookup,
 * while provider() falls back to a PNG path for unknown names. resourceUrl() turns either result
 * into a URL, and ImageCatalog offers the lookups to QML.
 */
#include "app_image.h"

#include "app_image_data.h"

#include <QHash>
#include <QSet>

namespace {

QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// The lists keep the order of the data tables for callers that enumerate; the hash and set answer
// lookups by name.
struct Catalogue
{
    QHash<QString, QString> files; // name -> file name
    QSet<QString> templates;
    QStringList names;
    QStringList templateNames;
    QStringList vectorNames;
};

const Catalogue &catalogue()
{
    static const Catalogue c = [] {
        Catalogue c;
        QSet<QString> vectors;
        // This loop must run before the one over kNames, which picks the extension by membership
        // in vectors: a name "x" found there maps to "x.svg", otherwise to "x.png".
        for (const char16_t *n : AppImageData::kVectorNames) {
            vectors.insert(text(n));
            c.vectorNames << text(n);
        }
        for (const char16_t *n : AppImageData::kNames) {
            const QString name = text(n);
            c.names << name;
            c.files.insert(name, name + (vectors.contains(name) ? QStringLiteral(".svg") : QStringLiteral(".png")));
        }
        for (const char16_t *n : AppImageData::kTemplateNames) {
            c.templates.insert(text(n));
            c.templateNames << text(n);
        }
        return c;
    }();
    return c;
}

} // namespace

std::optional<QString> AppImage::path(const QString &name)
{
    const auto it = catalogue().files.constFind(name);
    if (it == catalogue().files.cend())
        return std::nullopt;
    return QString::fromLatin1(kFolder) + *it;
}

bool AppImage::exists(const QString &name)
{
    return catalogue().files.contains(name);
}

QString AppImage::provider(const QString &name)
{
    return path(name).value_or(QString::fromLatin1(kFolder) + name + QStringLiteral(".png"));
}

QUrl AppImage::providerUrl(const QString &name)
{
    return resourceUrl(provider(name));
}

bool AppImage::isTemplate(const QString &name)
{
    return catalogue().templates.contains(name);
}

QStringList AppImage::names()
{
    return catalogue().names;
}

QStringList AppImage::templateNames()
{
    return catalogue().templateNames;
}

QStringList AppImage::vectorNames()
{
    return catalogue().vectorNames;
}

QUrl AppImage::resourceUrl(const QString &assetPath)
{
    // Built from parts so that spaces, quotes and brackets in a name stay
    // part of the path instead of being read as URL syntax.
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // The added slash makes the path absolute, giving "qrc:/assets/img/x.png" for
    // "assets/img/x.png". DecodedMode also keeps a percent sign literal, so "%20" in a name is not
    // turned into a space.
    url.setPath(QLatin1Char('/') + assetPath, QUrl::DecodedMode);
    return url;
}

ImageCatalog *ImageCatalog::create(QQmlEngine *, QJSEngine *)
{
    return new ImageCatalog; // owned by the engine
}

QUrl ImageCatalog::source(const QString &name)
{
    const auto p = AppImage::path(name);
    return p ? AppImage::resourceUrl(*p) : QUrl();
}
