#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The named colour table, with the 27 selectable theme colours, and the two
// tints derived from the user's theme colour.
//
// C++ callers use the static functions; QML reaches the same through the
// singleton `AppColors` (named(), themeNames, background, ...).
class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList themeNames READ themeNames CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor lightGrayBorder READ lightGrayBorder CONSTANT)
    Q_PROPERTY(QColor introDeselect READ introDeselect CONSTANT)

public:
    static AppColors *create(QQmlEngine *, QJSEngine *);

    // The colour of a table name (exact, case-sensitive); opaque black for
    // any other name.
    Q_INVOKABLE static QColor named(const QString &name);
    // The colour of a table name, or nothing when the name is not in the table.
    static std::optional<QColor> lookup(const QString &name);

    // "ThemeColor1" ... "ThemeColor27" in picker order (numeric, not text order).
    static QStringList themeNames();
    // Every name of the table, sorted.
    static QStringList allNames();

    static QColor background();      // "ColorBackground"
    static QColor lightGrayBorder(); // "lightGrayBorder"
    static QColor introDeselect();   // "ColorIntroDeselect"

    // The border tint: the user's current theme colour at alpha 0.15, read
    // afresh from the preferences on every call.
    Q_INVOKABLE static QColor borderThemeColor();
    // The given colour with its opacity replaced by 0.15 (red, green and
    // blue kept, whatever the colour's own opacity).
    Q_INVOKABLE static QColor borderThemeColor(const QColor &color);
    // The given colour with its opacity replaced by 0.05.
    static QColor lightTint(const QColor &color);

    // The contrast ratio of two opaque colours, 1 to 21 (relative luminance).
    static qreal contrast(const QColor &a, const QColor &b);
    // A text colour that reads on `paper`: `ink` itself when it stands out
    // enough (4.5:1, or 3:1 for text of 18 px and more), else `ink` moved
    // towards black (or white, on a dark paper) just as far as needed, so its
    // hue stays. `ink` is taken as drawn over `paper` (its opacity blended).
    Q_INVOKABLE static QColor readable(const QColor &ink, const QColor &paper, qreal pixelSize = 0);

private:
    AppColors() = default;
};
