#include "app_fonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QHash>

const QStringList &AppFonts::files()
{
    static const QStringList list = {
        QStringLiteral(":/assets/fonts/Roboto-Light.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Medium.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-SemiBold.ttf"),
        QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"),
        QStringLiteral(":/assets/fonts/Alatsi-Regular.ttf"),
    };
    return list;
}

QStringList AppFonts::loadBundled()
{
    static QHash<QString, QStringList> loaded; // file -> families, per process
    QStringList families;
    for (const QString &file : files()) {
        auto it = loaded.constFind(file);
        if (it == loaded.cend()) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0) {
                qWarning().noquote() << "AppFonts: cannot load" << file;
                continue;
            }
            it = loaded.insert(file, QFontDatabase::applicationFontFamilies(id));
        }
        for (const QString &family : *it) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}
