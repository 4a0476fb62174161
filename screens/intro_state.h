#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The six intro pages with the colour of each page's dot, which follows the
// page view's fractional position.
class IntroPagesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DescriptionRole, ImageRole, DotColorRole };

    static constexpr int kPageCount = 6;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString title(int page);
    static QString description(int page);
    // The catalogue name of the page's picture ("Intro0".."Intro5").
    static QString imageName(int page);
    // The blend from the deselected colour to the theme colour by
    // 1 - |position - page|, limited to 0..1.
    static QColor dotColor(int page, qreal position, const QColor &theme);

    void setPosition(qreal position);

private:
    qreal m_position = 0;
};

// The intro's state: marks the intro as shown when it opens, follows the
// page view and replaces itself by the home shell when Start is tapped.
class IntroState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(IntroPagesModel *pages READ pages CONSTANT)
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentIndexChanged)
    Q_PROPERTY(QString description READ description NOTIFY currentIndexChanged)
    Q_PROPERTY(bool startVisible READ startVisible NOTIFY currentIndexChanged)

public:
    explicit IntroState(QObject *parent = nullptr);

    IntroPagesModel *pages() { return &m_pages; }
    qreal position() const { return m_position; }
    int currentIndex() const { return m_currentIndex; }
    QString title() const { return IntroPagesModel::title(m_currentIndex); }
    QString description() const { return IntroPagesModel::description(m_currentIndex); }
    bool startVisible() const { return m_currentIndex == IntroPagesModel::kPageCount - 1; }

    // The page view scrolled: its content offset and page width. A
    // right-to-left view lays page i out at x = -(i + 1) * width.
    Q_INVOKABLE void setScroll(qreal contentX, qreal width, bool rightToLeft);
    // Start: the home shell replaces the intro without a transition.
    Q_INVOKABLE void start();

signals:
    void positionChanged();
    void currentIndexChanged();

private:
    IntroPagesModel m_pages;
    qreal m_position = 0;
    int m_currentIndex = 0;
};
