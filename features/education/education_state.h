#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// One entry of the education home's layout: a section header or a cell,
// with its place in the content (x from the left edge, mirrored for
// right-to-left languages).
struct EducationItem
{
    bool header = false;
    int section = 0;
    int index = 0;    // the cell's index in its section
    QString titleKey;
    QString icon;     // the plain icon name
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The home's sections and where their headers and cells go for a content
// width: 3 columns on a phone, 4 on a pad; a row of one cell is centred.
struct EducationLayout
{
    QList<EducationItem> items;
    double contentHeight = 0;
    double tile = 0; // a cell's box side

    static EducationLayout forWidth(double width, bool pad, bool urdu, bool rtl);
};

class EducationItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by EducationState")
public:
    enum Role { HeaderRole = Qt::UserRole + 1, SectionRole, IndexRole, TitleRole, IconRole, TintedRole,
                XRole, YRole, WidthRole, HeightRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const QList<EducationItem> &items);

private:
    QList<EducationItem> m_items;
};

// The state of the education home: its layout for the width the view
// gives it, and what a tapped cell opens.
class EducationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool pad READ pad WRITE setPad NOTIFY layoutChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(EducationItemsModel *items READ items CONSTANT)

public:
    static constexpr int kGuides = 0;
    static constexpr int kPillars = 1;

    explicit EducationState(QObject *parent = nullptr);

    double contentWidth() const { return m_width; }
    void setContentWidth(double width);
    bool pad() const { return m_pad; }
    void setPad(bool pad);
    double contentHeight() const { return m_layout.contentHeight; }
    EducationItemsModel *items() { return &m_items; }

    // The page was shown.
    Q_INVOKABLE void opened();
    // A tap on a cell of a section.
    Q_INVOKABLE void select(int section, int index);

signals:
    void screenChanged();
    void layoutChanged();

private:
    void relayout();
    void reappearAfter(QObject *opened);

    QPointer<QQuickItem> m_screen;
    double m_width = 0;
    bool m_pad = false;
    EducationLayout m_layout;
    EducationItemsModel m_items;
};
