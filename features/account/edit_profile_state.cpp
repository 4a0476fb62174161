/*
 * Runs the profile editor: fills the fields from the session or the cloud, takes a picked photo
 * and saves the changes. start() loads the user's document first when a user is signed in but the
 * session has no user id; photoPicked() keeps re-encoded bytes in memory and a preview on disk. A
 * save goes from validation through the photo upload to updateProfile(), which changes the sign-in
 * account, then the user document and last the session. Coroutines that touch the object after a
 * wait hold a guarded pointer to it, because it may be destroyed meanwhile.
 */
#include "edit_profile_state.h"
#include "base/log_categories.h"

#include "account_data_removal.h"
#include "account_kit.h"
#include "account_payloads.h"
#include "account_support.h"
#include "core/l10n.h"
#include "hud.h"

#include "core/navigation/navigator.h"
#include "platform/cloud/cloud.h"
#include "platform/media_backend.h"
#include "services/user_session.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QInputMethod>
#include <QTimer>
#include <QUuid>

using namespace AccountSupport;

// The preview file belongs to this object, so it is deleted with it.
EditProfileState::~EditProfileState()
{
    if (m_pickedPreview.isLocalFile())
        QFile::remove(m_pickedPreview.toLocalFile());
}

QString EditProfileState::photoUrl() const { return UserSession::profileURL(); }

bool EditProfileState::hasCamera() const
{
    const MediaBackend *media = MediaBackend::instance();
    return media && media->hasCamera();
}

void EditProfileState::setupData()
{
    m_fullName = UserSession::fullName();
    m_userName = UserSession::userName();
    m_email = UserSession::email();
    emit fieldsChanged();
}

void EditProfileState::start()
{
    const std::optional<CloudUser> user = Cloud::auth() ? Cloud::auth()->currentUser() : std::nullopt;
    m_hadBackendUser = user.has_value();
    // A session with a user id, or no signed-in backend user, leads to no cloud read: the fields
    // come from what the session holds.
    if (!UserSession::userID().isEmpty() || !user) {
        setupData();
        return;
    }
    // After the first frame.
    QTimer::singleShot(0, this, [this, uid = user->uid] { loadUserProfile(uid); });
}

// uid is taken by value because the coroutine can outlive the call; a reference could dangle after
// the first wait.
QCoro::Task<void> EditProfileState::loadUserProfile(QString uid)
{
    QPointer<EditProfileState> self(this);
    Hud::show(m_screen);
    CloudDocumentResult read;
    if (CloudDocuments *documents = Cloud::documents())
        read = co_await documents->get(userPath(uid));
    // Dismissed before the check of self, so the indicator goes away even when the object died
    // during the read.
    Hud::dismiss();
    if (!self)
        co_return;
    const bool exists = read.ok() && read.document.exists;
    // A failed read is handled like a missing document: the session is filled from the sign-in
    // account, with an empty user name.
    if (!exists) {
        const std::optional<CloudUser> user = Cloud::auth() ? Cloud::auth()->currentUser() : std::nullopt;
        if (!user) {
            setupData();
            co_return;
        }
        UserSession::setUserID(uid);
        UserSession::setFullName(user->displayName);
        UserSession::setEmail(user->email);
        UserSession::setProfileURL(user->photoUrl);
        UserSession::setUserName(QString());
    } else {
        UserSession::fillFrom(uid, read.document.data);
    }
    UserSession::setCheckIsUserLogin(true);
    setupData();
}

QByteArray EditProfileState::reencode(const QString &path, QString *error)
{
    QImageReader reader(path);
    // Applies the EXIF orientation to the pixels; the new file carries no such tag, so without
    // this a rotated photo would show sideways.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    // A fresh JPEG carries none of the original's metadata (no location).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // JPEG has no alpha channel, so the image is brought to an opaque format first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        *error = writer.errorString();
        return {};
    }
    return bytes;
}

void EditProfileState::photoPicked(const QUrl &file)
{
    if (!file.isLocalFile()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Image picker error: ") + QStringLiteral("not a local file");
        return;
    }
    QString error;
    const QByteArray bytes = reencode(file.toLocalFile(), &error);
    // reencode() reports failure by empty bytes, and the earlier pick and its preview are then
    // kept.
    if (bytes.isEmpty()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Image picker error: ") + error;
        return;
    }
    if (m_pickedPreview.isLocalFile())
        QFile::remove(m_pickedPreview.toLocalFile());
    m_pickedPreview.clear();
    // Written where the photo view accepts local files, so it shows at once.
    const QString preview = AccountKit::previewFolder() + QStringLiteral("/picked-")
                            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
    QFile out(preview);
    // The preview counts only when all bytes were written; otherwise m_pickedPreview stays empty,
    // yet m_picked is still set below and can be uploaded.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
        out.close();
        m_pickedPreview = QUrl::fromLocalFile(preview);
    }
    m_picked = bytes;
    emit pickedPhotoChanged();
}

void EditProfileState::save() { saveTapped(); }

QCoro::Task<void> EditProfileState::saveTapped()
{
    QPointer<EditProfileState> self(this);
    if (QInputMethod *input = QGuiApplication::inputMethod())
        input->hide();
    const QString fullName = m_fullName.trimmed();
    const QString userName = m_userName.trimmed();
    if (const auto error = AccountPayloads::editProfileValidationError(fullName, userName)) {
        Hud::showError(m_screen, L10n::instance().tr(*error));
        co_return;
    }
    Hud::show(m_screen);
    QString photo = UserSession::profileURL();
    if (!m_picked.isEmpty()) {
        const std::optional<QString> uploaded = co_await uploadProfileImage(m_picked);
        if (!self)
            co_return;
        if (!uploaded) {
            Hud::dismiss();
            Hud::showError(m_screen, L10n::instance().tr(QStringLiteral("Failed to upload image")));
            co_return;
        }
        photo = *uploaded;
    }
    // The task is not awaited: updateProfile() runs on by itself and dismisses the indicator on
    // each of its exits.
    updateProfile(fullName, userName, photo);
}

QCoro::Task<std::optional<QString>> EditProfileState::uploadProfileImage(QByteArray bytes)
{
    // Named after the signed-in uid, never after a cached one.
    const QString uid = Cloud::currentUid();
    CloudFiles *files = Cloud::files();
    if (uid.isEmpty() || !files) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Error uploading: ") + QStringLiteral("unauthenticated");
        co_return std::nullopt;
    }
    const QString path = AccountDataRemoval::photoPath(uid);
    const QString error = co_await files->upload(path, bytes, QStringLiteral("image/jpeg"));
    if (!error.isEmpty()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Error uploading: ") + error;
        co_return std::nullopt;
    }
    // Asked for again after the wait instead of reusing the earlier pointer; with none, the preset
    // error stands.
    CloudFiles *again = Cloud::files();
    CloudUrlResult url;
    url.error = QStringLiteral("unavailable");
    if (again)
        url = co_await again->downloadUrl(path);
    if (!url.ok()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Error uploading: ") + url.error;
        co_return std::nullopt;
    }
    co_return url.url.toString();
}

QCoro::Task<void> EditProfileState::updateProfile(QString fullName, QString userName, QString photoUrl)
{
    QPointer<EditProfileState> self(this);
    CloudAuth *auth = Cloud::auth();
    const std::optional<CloudUser> user = auth ? auth->currentUser() : std::nullopt;
    if (!user) {
        Hud::dismiss();
        co_return;
    }
    QString error = co_await auth->updateProfile(fullName, std::nullopt);
    // An empty address is not a valid QUrl, so an account without a photo skips this second call.
    if (error.isEmpty() && QUrl(photoUrl, QUrl::StrictMode).isValid() && Cloud::auth())
        error = co_await Cloud::auth()->updateProfile(std::nullopt, photoUrl);
    if (!error.isEmpty()) {
        Hud::dismiss();
        if (self && m_screen)
            Hud::showError(m_screen, error);
        co_return;
    }
    // user is a copy from before the waits, so the document path keeps the uid this update began
    // with.
    const QString email = !user->email.isEmpty() ? user->email : UserSession::email();
    CloudDocuments *documents = Cloud::documents();
    // Stands as the error when there is no document store, so the save ends as failed.
    QString written = QStringLiteral("unavailable");
    if (documents)
        written = co_await documents->merge(
            userPath(user->uid), toMap(AccountPayloads::editProfileDoc(email, fullName, photoUrl, user->uid, userName)));
    if (!written.isEmpty()) {
        Hud::dismiss();
        if (self && m_screen)
            Hud::showError(m_screen, QStringLiteral("Database Error: ") + written);
        co_return;
    }
    Hud::dismiss();
    // The write has succeeded, so the session is updated even if the screen is gone; just the
    // message and the closing need it.
    UserSession::setFullName(fullName);
    UserSession::setUserName(userName);
    UserSession::setProfileURL(photoUrl);
    if (!self || !m_screen)
        co_return;
    Hud::showSuccess(m_screen, L10n::instance().tr(QStringLiteral("Profile Updated")));
    Navigator::instance().closeScreen(m_screen);
}
