#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The wudu introduction: its visit event, and the start button that opens
// the step pager.
class WuduState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)

public:
    using QObject::QObject;

    Q_INVOKABLE void opened();
    Q_INVOKABLE void start();

signals:
    void screenChanged();

private:
    QPointer<QQuickItem> m_screen;
};

// The wudu step pager: nine steps, stepped with two arrows.
class WuduDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString image READ image NOTIFY indexChanged)
    Q_PROPERTY(QString text READ text NOTIFY indexChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY indexChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY indexChanged)

public:
    static constexpr int kCount = 9;

    using QObject::QObject;

    static QString titleOf(int index);
    // The illustration of a step; none for the first.
    static QString imageOf(int index);
    static QString textOf(int index);

    int index() const { return m_index; }
    QString title() const { return titleOf(m_index); }
    QString image() const { return imageOf(m_index); }
    QString text() const { return textOf(m_index); }
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index < kCount - 1; }

    Q_INVOKABLE void opened();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();

signals:
    void indexChanged();

private:
    int m_index = 0;
};
