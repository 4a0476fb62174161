#pragma once

#include <QFont>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The text styles: one font family in five weights, and the platform font.
// Sizes are device-independent pixels (QFont::pixelSize), never points, so
// the desktop's font scaling changes nothing. A style's colour is the
// caller's Text.color (black when not set, as Qt Quick draws text by default).
//
// QML: `font: AppFont.medium(18)`, `font: AppFont.system(14, {weight: 600})`,
// `font: AppFont.quran(21)`.
class AppFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppFont *create(QQmlEngine *, QJSEngine *);

    static constexpr auto kFamily = "Roboto";
    static constexpr auto kQuranFamily = "Amiri Quran";

    Q_INVOKABLE static QFont regular(qreal size);
    Q_INVOKABLE static QFont light(qreal size);
    Q_INVOKABLE static QFont medium(qreal size);
    Q_INVOKABLE static QFont semiBold(qreal size);
    Q_INVOKABLE static QFont bold(qreal size);
    // The platform's own font; `options` may hold "weight" (100..900, default 400).
    Q_INVOKABLE static QFont system(qreal size, const QVariantMap &options = {});

    // Verses of the Quran in Uthmani script (Amiri Quran, one weight; the
    // platform's Arabic font draws what it lacks).
    Q_INVOKABLE static QFont quran(qreal size);

    // Roboto in the given CSS weight (400 regular ... 700 bold).
    static QFont roboto(qreal size, int weight);

private:
    AppFont() = default;
};
