#pragma once

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQuickItem;

// The state of the Ramadan greetings: the list from Wishes.json and the
// share of one greeting framed by the app's name, hashtag and link.
class RamadanWishesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList wishes READ wishes NOTIFY wishesChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY wishesChanged)

public:
    explicit RamadanWishesState(QObject *parent = nullptr);

    QStringList wishes() const { return m_wishes; }
    bool empty() const { return m_loaded && m_wishes.isEmpty(); }

    // The greetings of a file's text, each element by its text form; throws
    // for a text it cannot read.
    static QStringList parseWishes(const QString &text);
    // "\n" + app name + " \n\n" + greeting + "\n#Velquor \n" + share link.
    static QString sharedText(const QString &wish);

    Q_INVOKABLE void start();
    // Shares greeting row from the tapped row's rectangle on screen.
    Q_INVOKABLE void shareWish(QQuickItem *rowItem, int row);
    void shareWishAt(const std::optional<QRectF> &origin, int row);

signals:
    void wishesChanged();

private:
    QStringList m_wishes;
    bool m_loaded = false;
    bool m_started = false;
};
