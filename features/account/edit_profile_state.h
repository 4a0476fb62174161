#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// The profile editor: full name, user name and photo of the signed-in
// user. A picked photo is re-encoded as a JPEG without metadata and only
// uploaded when the changes are saved.
class EditProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString userName MEMBER m_userName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email NOTIFY fieldsChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QUrl pickedPhotoUrl READ pickedPhotoUrl NOTIFY pickedPhotoChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)

public:
    static constexpr int kJpegQuality = 50;

    explicit EditProfileState(QObject *parent = nullptr) : QObject(parent) {}
    ~EditProfileState() override;

    QString email() const { return m_email; }
    QString photoUrl() const;
    QUrl pickedPhotoUrl() const { return m_pickedPreview; }
    bool hasCamera() const;
    QByteArray pickedPhoto() const { return m_picked; }

    Q_INVOKABLE void start();
    // A file chosen in the photo library.
    Q_INVOKABLE void photoPicked(const QUrl &file);
    Q_INVOKABLE void save();

    // The image at path, turned upright, as a JPEG of quality 50 without
    // any metadata; empty with the reason in error when it cannot be read.
    static QByteArray reencode(const QString &path, QString *error);

signals:
    void screenChanged();
    void fieldsChanged();
    void pickedPhotoChanged();

private:
    void setupData();
    QCoro::Task<void> loadUserProfile(QString uid);
    QCoro::Task<void> saveTapped();
    QCoro::Task<std::optional<QString>> uploadProfileImage(QByteArray bytes);
    QCoro::Task<void> updateProfile(QString fullName, QString userName, QString photoUrl);

    QPointer<QQuickItem> m_screen;
    QString m_fullName, m_userName, m_email;
    QByteArray m_picked;
    QUrl m_pickedPreview;
    bool m_hadBackendUser = false;
};
