#include "app_fonts.h"
#include "base/log_categories.h"

#include "l10n.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QResource>

namespace {

struct Registered
{
    int id = -1;
    QStringList families;
};

QHash<QString, Registered> &registered() // file -> its registration, per process
{
    static QHash<QString, Registered> map;
    return map;
}

QStringList shippedFamilies()
{
    QStringList families;
    for (const Registered &r : std::as_const(registered())) {
        for (const QString &family : r.families) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

// Registers one shipped font. A file stored uncompressed in the resources
// is registered from the resource's own bytes: the font database and every
// font engine then share them, where a registration by name reads the whole
// file into memory, and each engine made from it reads it once more.
int registerFont(const QString &file)
{
    const QResource resource(file);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
    return QFontDatabase::addApplicationFont(file);
}

// The face the platform draws a family with, before any substitution. A
// generic name such as "Sans Serif" is no face of its own: the platform maps
// it to one of its families, found here once, before this file gives the
// name any substitute.
QString platformFace(const QString &family)
{
    static QHash<QString, QString> faces;
    const auto known = faces.constFind(family);
    if (known != faces.cend())
        return *known;
    QFont font(family);
    // A single face (no merged fallbacks): cached apart from the fonts that text is drawn with.
    font.setStyleStrategy(QFont::NoFontMerging);
    const QString face = QFontInfo(font).family();
    faces.insert(family, face);
    return face;
}

} // namespace

const QStringList &AppFonts::files()
{
    static const QStringList list = {
        QStringLiteral(":/assets/fonts/Roboto-Light.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Medium.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-SemiBold.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"),
        QStringLiteral(":/assets/fonts/Alatsi-Regular.ttf"),
        QStringLiteral(":/assets/fonts/AmiriQuran.ttf"),
        QStringLiteral(":/assets/fonts/Inter-Regular.otf"),
        QStringLiteral(":/assets/fonts/Inter-Medium.otf"),
    };
    return list;
}

QStringList AppFonts::loadBundled()
{
    for (const QString &file : files()) {
        if (registered().contains(file))
            continue;
        const int id = registerFont(file);
        if (id < 0) {
            qCWarning(lcUi).noquote() << "AppFonts: cannot load" << file;
            continue;
        }
        registered().insert(file, {id, QFontDatabase::applicationFontFamilies(id)});
    }
    return shippedFamilies();
}

QStringList AppFonts::fallbackFamilies(const QString &languageCode)
{
    QStringList wanted;
    if (languageCode == QLatin1String("ur"))
        wanted << QStringLiteral("Noto Naskh Arabic UI") << QStringLiteral("Noto Naskh Arabic")
               << QStringLiteral("Noto Sans Arabic UI") << QStringLiteral("Noto Sans Arabic");
    else
        wanted << QStringLiteral("Noto Sans Arabic UI") << QStringLiteral("Noto Sans Arabic")
               << QStringLiteral("Noto Naskh Arabic UI") << QStringLiteral("Noto Naskh Arabic");
    wanted << QStringLiteral("Noto Sans Bengali UI") << QStringLiteral("Noto Sans Bengali")
           << QStringLiteral("Noto Sans Devanagari UI") << QStringLiteral("Noto Sans Devanagari")
           << QStringLiteral("Noto Sans Thai UI") << QStringLiteral("Noto Sans Thai");

    QStringList han;
    if (languageCode == QLatin1String("zh-Hant"))
        han = {QStringLiteral("TC"), QStringLiteral("HK"), QStringLiteral("SC"), QStringLiteral("JP"), QStringLiteral("KR")};
    else if (languageCode == QLatin1String("ja"))
        han = {QStringLiteral("JP"), QStringLiteral("SC"), QStringLiteral("TC"), QStringLiteral("KR")};
    else if (languageCode == QLatin1String("ko"))
        han = {QStringLiteral("KR"), QStringLiteral("SC"), QStringLiteral("TC"), QStringLiteral("JP")};
    else
        han = {QStringLiteral("SC"), QStringLiteral("TC"), QStringLiteral("JP"), QStringLiteral("KR")};
    for (const QString &region : std::as_const(han))
        wanted << QStringLiteral("Noto Sans CJK ") + region;
    wanted << QStringLiteral("Noto Sans");

    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString &family : std::as_const(wanted)) {
        if (installed.contains(family))
            families.append(family);
    }
    return families;
}

void AppFonts::applyLanguage(const QString &languageCode)
{
    const QStringList fallbacks = fallbackFamilies(languageCode);
    // The shipped families and the platform's own font (plain text, the system text style).
    QHash<QString, QStringList> substitutes;
    for (const QString &family : shippedFamilies())
        substitutes.insert(family, fallbacks);
    if (qGuiApp) {
        const QString system = QGuiApplication::font().family();
        if (!system.isEmpty() && !substitutes.contains(system)) {
            // A generic name keeps the face the platform gives it first: a
            // font looks among the substitutes when its family is no face of
            // its own, and the first script fallback would become its face,
            // Latin letters included.
            QStringList list = fallbacks;
            if (const QString face = platformFace(system);
                !face.isEmpty() && face.compare(system, Qt::CaseInsensitive) != 0) {
                list.removeAll(face);
                list.prepend(face);
            }
            substitutes.insert(system, list);
        }
    }
    bool changed = false;
    for (auto it = substitutes.cbegin(); it != substitutes.cend(); ++it) {
        if (QFont::substitutes(it.key()) == it.value())
            continue;
        QFont::removeSubstitutions(it.key());
        QFont::insertSubstitutions(it.key(), it.value());
        changed = true;
    }
    static bool appliedBefore = false;
    const bool refresh = changed && appliedBefore;
    appliedBefore = true;
    if (!refresh)
        return;
    // Fonts already resolved stay cached with the previous substitutes until
    // the font database changes: register the shipped files again.
    for (auto it = registered().begin(); it != registered().end(); ++it) {
        QFontDatabase::removeApplicationFont(it->id);
        it->id = registerFont(it.key());
        if (it->id < 0)
            qCWarning(lcUi).noquote() << "AppFonts: cannot load" << it.key();
    }
}

void AppFonts::followLanguage()
{
    static bool following = false;
    applyLanguage(L10n::instance().currentCode());
    if (following)
        return;
    following = true;
    QObject::connect(&L10n::instance(), &L10n::languageChanged, &L10n::instance(),
                     [](const QString &code) { applyLanguage(code); });
}
