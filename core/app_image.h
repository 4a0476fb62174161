#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The image catalogue: short image names to asset files under "assets/img/"
// (a PNG, or an SVG for the vector images), and the set of template images,
// single-colour shapes that callers draw in a colour of their choice.
// Names are compared exactly, spaces and punctuation included.
//
// The files are App resources, read from ":/assets/img/<file>" (in QML
// "qrc:/assets/img/<file>"). The drawing component is core/ui/AppImage.qml.
class AppImage
{
public:
    static constexpr auto kFolder = "assets/img/";

    // "assets/img/" + the catalogue file of the name, or nothing.
    static std::optional<QString> path(const QString &name);
    static bool exists(const QString &name);
    // The asset path to decode for a name: path(name), or for a name outside
    // the catalogue "assets/img/" + name + ".png" (never fails; a missing
    // file only shows when drawn).
    static QString provider(const QString &name);
    // provider(name) as a resource URL ("qrc:/assets/img/...").
    static QUrl providerUrl(const QString &name);
    static bool isTemplate(const QString &name);

    static QStringList names();
    static QStringList templateNames();
    static QStringList vectorNames();
    // The resource URL of an asset path ("assets/img/x.png" -> qrc:/assets/img/x.png).
    static QUrl resourceUrl(const QString &assetPath);
};

// The catalogue for QML, as the singleton `ImageCatalog`.
class ImageCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ImageCatalog *create(QQmlEngine *, QJSEngine *);

    // The asset path, or an empty text when the name is not in the catalogue.
    Q_INVOKABLE static QString path(const QString &name) { return AppImage::path(name).value_or(QString()); }
    Q_INVOKABLE static bool exists(const QString &name) { return AppImage::exists(name); }
    Q_INVOKABLE static QUrl provider(const QString &name) { return AppImage::providerUrl(name); }
    Q_INVOKABLE static bool isTemplate(const QString &name) { return AppImage::isTemplate(name); }
    // The resource URL of a catalogue name, or an empty URL when the name is
    // not in the catalogue (what AppImage.qml draws).
    Q_INVOKABLE static QUrl source(const QString &name);

private:
    ImageCatalog() = default;
};
