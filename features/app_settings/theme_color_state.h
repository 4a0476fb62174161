#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The 27 theme colours of the sheet's grid, each with its mark.
class ThemeColorListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ThemeColorState")

public:
    enum Role { NameRole = Qt::UserRole + 1, ColorRole, SelectedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelected(int index);

private:
    int m_selected = -1;
};

// The state of the theme colour sheet: the selected colour, the title's
// colour and the two apply buttons. The sheet closes by closeRequested;
// "Apply Theme" first takes the root stack back to its first page.
class ThemeColorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ThemeColorListModel *colors READ colors CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY selectionChanged)
    Q_PROPERTY(QColor applyColor READ applyColor NOTIFY selectionChanged)
    Q_PROPERTY(QColor defaultColor READ defaultColor CONSTANT)

public:
    static constexpr auto kDefaultName = "ThemeColor14";

    explicit ThemeColorState(QObject *parent = nullptr);

    ThemeColorListModel *colors() { return &m_colors; }
    int selectedIndex() const { return m_selected; }
    QColor titleColor() const { return m_titleColor; }
    QColor applyColor() const;
    QColor defaultColor() const;

    // The sheet started.
    Q_INVOKABLE void start();
    // A tap on circle index.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void applyTheme();
    Q_INVOKABLE void applyDefault();

    // The grid's columns for a width: whole part of (w + 10) / 58, 1 to 100.
    Q_INVOKABLE static int columnsFor(qreal width);
    // The space between circles in a row of that width.
    Q_INVOKABLE static qreal spacingFor(qreal width);

    // The theme colour names, "ThemeColor1" to "ThemeColor27".
    static QStringList arrThemeColor();

signals:
    void selectionChanged();
    // The sheet ends: the root stack was reset (or the sheet is gone).
    void closeRequested();

private:
    // Stores the colour and closes the sheet, with the pages of the root
    // stack above its first one when toFirstPage.
    void apply(const QString &name, bool logFirst, bool toFirstPage);
    void reNew();

    ThemeColorListModel m_colors;
    int m_selected = -1;
    QColor m_titleColor;
    bool m_started = false;
};

// presentThemeColor and the first-run pop-up, for the settings page and the
// dashboard: QML calls ThemeColorSheet.presentThemeColor(item) and
// ThemeColorSheet.showThemePopupIfNeeded(item).
class ThemeColorSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kPopupDelayMs = 1000;

    static ThemeColorSheet &instance();
    static ThemeColorSheet *create(QQmlEngine *, QJSEngine *);

    // Presents the sheet as a transparent page sheet over the page of the
    // context; returns its ScreenResult (nullptr when it could not).
    Q_INVOKABLE QObject *presentThemeColor(QQuickItem *context);
    // Unless showThemePopup is true: waits 1 s, then presents the sheet
    // when the context's page is still mounted.
    Q_INVOKABLE void showThemePopupIfNeeded(QQuickItem *context);

private:
    ThemeColorSheet() = default;
};
