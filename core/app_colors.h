#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// The named colour table, with the 27 selectable theme colours.
class AppColors
{
public:
    // The colour of a table name (exact, case-sensitive), or nothing.
    static std::optional<QColor> named(const QString &name);
    // "ThemeColor1" ... "ThemeColor27" in picker order.
    static QStringList themeColorNames();
    static QStringList allNames();
};
