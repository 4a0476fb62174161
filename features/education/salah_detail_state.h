#pragma once

#include "salah_data.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The pages of a step pager: title, image and styled description.
class SalahStepsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SalahDetailState")
public:
    enum Role { TitleRole = Qt::UserRole + 1, ImageRole, DescriptionRole, StyledRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setData(const SalahData &data);
    const SalahData &steps() const { return m_data; }

private:
    SalahData m_data;
};

// The step pager of one unit of rakaat. `args` is the route's
// SalahDetailArgs (or a map with "navTitle" and "timeTitle").
class SalahDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(QString navTitle READ navTitle NOTIFY argsChanged)
    Q_PROPERTY(QString prayer READ prayer NOTIFY argsChanged)
    Q_PROPERTY(QString title READ title NOTIFY argsChanged)
    Q_PROPERTY(SalahStepsModel *steps READ steps CONSTANT)

public:
    using QObject::QObject;

    QVariant args() const { return m_args; }
    void setArgs(const QVariant &args);
    QString navTitle() const { return m_navTitle; }
    QString prayer() const { return m_prayer; }
    // The bar's title: the row title translated, worked out once.
    QString title() const { return m_title; }
    SalahStepsModel *steps() { return &m_steps; }

    Q_INVOKABLE void opened();

signals:
    void argsChanged();

private:
    QVariant m_args;
    QString m_navTitle;
    QString m_prayer;
    QString m_title;
    SalahStepsModel m_steps;
};
