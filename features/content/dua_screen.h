#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rows of the supplication list: each category's id (two digits) and
// title.
class DuaCategoryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by DuaScreenState")
public:
    enum Role { NumberRole = Qt::UserRole + 1, TitleRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QVariantList &rows);
    const QVariantList &rows() const { return m_rows; }

private:
    QVariantList m_rows;
};

// The state of the supplication list: the categories of the current
// language (English when it has no file) sorted by id, and the search over
// their titles that ignores case and accents.
class DuaScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(DuaCategoryModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Loading is over and there is nothing to show.
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit DuaScreenState(QObject *parent = nullptr);
    ~DuaScreenState() override;

    DuaCategoryModel *rows() { return &m_rows; }
    bool searching() const { return m_searching; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool empty() const { return m_loaded && m_rows.rowCount() == 0; }
    const QVariantList &categories() const { return m_all; }

    // The categories of a file's text sorted by "id"; throws
    // JsonFormatError or std::runtime_error for a text it cannot read.
    static QVariantList parseCategories(const QString &text);
    // Lower case, then the marked letters of the folding table to plain ones.
    static QString _fold(const QString &text);
    static QString _stripDiacritics(const QString &text);
    // The categories whose folded title holds the folded text (all for an
    // empty text).
    static QVariantList filter(const QVariantList &all, const QString &text);

    // The screen is shown: logs the visit and reads the file of the language.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void open(int row);

signals:
    void screenChanged();
    void searchingChanged();
    void searchTextChanged();
    void emptyChanged();
    // The view gives the search field the focus (after the next frame).
    void focusSearchRequested();
    // The view removes the focus from the search field.
    void searchClosed();

private:
    void load();
    void showRows();
    void endSearch();

    QPointer<QQuickItem> m_screen;
    DuaCategoryModel m_rows;
    QVariantList m_all;
    QVariantList m_filtered;
    bool m_searching = false;
    QString m_searchText;
    bool m_loaded = false;
    bool m_started = false;
};
