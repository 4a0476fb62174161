#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One supplication as shown: Arabic and transliteration as plain text, the
// meaning as written.
struct DuaTexts
{
    QString arabic;
    QString transliteration;
    QString meaning;
};

// The cards of a category: number (two digits) and the three texts.
class DuaTextsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by DuaDetailState")
public:
    enum Role { NumberRole = Qt::UserRole + 1, ArabicRole, TransliterationRole, MeaningRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<DuaTexts> &rows);
    const QList<DuaTexts> &rows() const { return m_rows; }

private:
    QList<DuaTexts> m_rows;
};

// The state of a category's page: its title and its supplications.
class DuaDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A DuaDetailArgs or a map with "title" and "duas".
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY routeArgsChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeArgsChanged)
    Q_PROPERTY(DuaTextsModel *rows READ rows CONSTANT)

public:
    explicit DuaDetailState(QObject *parent = nullptr);

    QVariant routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariant &args);
    QString title() const { return m_title; }
    DuaTextsModel *rows() { return &m_rows; }

    // The shown texts of one element of "duas"; a missing text is empty.
    static DuaTexts textsOf(const QVariantMap &dua);

    Q_INVOKABLE void start();

signals:
    void routeArgsChanged();

private:
    QVariant m_routeArgs;
    QString m_title;
    DuaTextsModel m_rows;
    bool m_started = false;
};
