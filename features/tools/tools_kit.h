#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// The image of a tasbih type: the index clamped to 0..4 picks
// "Allah’s Name", "kalimas", "quran", "Durood" or "General".
QString tasbihTypeImage(int typeIndex);

// Waits until a page opened by AppRoutes or the Navigator closes (its
// pending ScreenResult completes); at once for anything else.
QCoro::Task<void> untilClosed(QObject *opened);

// Whether the internet answers: the app's one network probe (NetworkGuard).
QCoro::Task<bool> isConnectedToNetwork();

// The theme colour as the tools screens tint it: lightTheme (alpha 0.05)
// for cards, borderTheme (alpha 0.15) for their outlines.
class ToolsColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor lightTheme READ lightTheme NOTIFY changed)
    Q_PROPERTY(QColor borderTheme READ borderTheme NOTIFY changed)

public:
    static ToolsColors &instance();
    static ToolsColors *create(QQmlEngine *, QJSEngine *);

    static QColor lightTheme();
    static QColor borderTheme();

    Q_INVOKABLE static QString typeImage(int typeIndex) { return tasbihTypeImage(typeIndex); }

signals:
    void changed();

private:
    ToolsColors();
};
