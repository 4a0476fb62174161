/*
 * Picks, holds and replaces the three cloud services that the rest of the application reaches
 * through static calls. A complete build configuration selects the hosted services; otherwise the
 * embedded file is opened first and services over it are made. Both ways end in install(), which
 * swaps the whole set at once. The accessors test readiness on each call, so they give null before
 * initialization and after shutdown.
 */
#include "cloud.h"

#include "build_settings.h"
#include "cloud_backend.h"
#include "embedded_cloud_auth.h"
#include "embedded_cloud_documents.h"
#include "embedded_cloud_files.h"
#include "rest_cloud_auth.h"
#include "rest_cloud_documents.h"
#include "rest_cloud_files.h"

#include <QPointer>

namespace {
struct Services
{
    // These pointers turn null by themselves if a service is deleted elsewhere, and isReady() then
    // answers false.
    QPointer<CloudAuth> auth;
    QPointer<CloudDocuments> documents;
    QPointer<CloudFiles> files;
    bool embedded = false;
};

Services &services()
{
    static Services s;
    return s;
}
} // namespace

bool RestCloudConfig::isComplete() const
{
    return !project.isEmpty() && !apiKey.isEmpty() && !bucket.isEmpty() && authUrl.isValid() && !authUrl.isEmpty()
           && firestoreUrl.isValid() && !firestoreUrl.isEmpty() && storageUrl.isValid() && !storageUrl.isEmpty();
}

CloudEvents &CloudEvents::instance()
{
    static CloudEvents events;
    return events;
}

RestCloudConfig Cloud::buildConfig()
{
    RestCloudConfig config;
    config.project = QString::fromUtf8(BuildSettings::cloudProject);
    config.apiKey = QString::fromUtf8(BuildSettings::cloudApiKey);
    config.bucket = QString::fromUtf8(BuildSettings::storageBucket);
    config.authUrl = QUrl(QString::fromUtf8(BuildSettings::cloudAuthUrl));
    config.firestoreUrl = QUrl(QString::fromUtf8(BuildSettings::cloudFirestoreUrl));
    config.storageUrl = QUrl(QString::fromUtf8(BuildSettings::cloudStorageUrl));
    return config;
}

bool Cloud::initialize(QString *error)
{
    // A set already in use is kept, so calling this again neither replaces services nor signs
    // anybody out.
    if (isReady())
        return true;
    const RestCloudConfig config = buildConfig();
    if (config.isComplete()) {
        auto *auth = new RestCloudAuth(config);
        install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
        return true;
    }
    CloudBackend &backend = CloudBackend::instance();
    if (!backend.open(CloudBackend::defaultPath(), error))
        return false;
    auto *auth = new EmbeddedCloudAuth;
    // The callbacks hold a guarded pointer because install() deletes the accounts before the
    // documents and files; a call made after that gets an empty caller, which the access rules
    // refuse.
    const auto caller = [auth = QPointer<EmbeddedCloudAuth>(auth)] {
        return auth ? auth->confirmedCaller() : CloudCaller();
    };
    const auto uid = [auth = QPointer<EmbeddedCloudAuth>(auth)] {
        return auth ? auth->confirmedUid() : QString();
    };
    install(auth, new EmbeddedCloudDocuments(caller), new EmbeddedCloudFiles(uid));
    // Must follow install(), which resets the flag to false.
    services().embedded = true;
    return true;
}

void Cloud::install(CloudAuth *auth, CloudDocuments *documents, CloudFiles *files)
{
    // The old services are deleted before the new ones are stored, so a service already installed
    // must not be passed in again.
    Services &s = services();
    delete s.auth;
    delete s.documents;
    delete s.files;
    s.auth = auth;
    s.documents = documents;
    s.files = files;
    s.embedded = false;
    // The connection ends with the auth object, while listeners stay connected to CloudEvents
    // across replacements.
    if (auth)
        QObject::connect(auth, &CloudAuth::signInStateChanged, &CloudEvents::instance(),
                         &CloudEvents::signInStateChanged);
}

void Cloud::shutdown() { install(nullptr, nullptr, nullptr); }

bool Cloud::isReady()
{
    const Services &s = services();
    if (!s.auth || !s.documents || !s.files)
        return false;
    // The embedded service objects can outlive a closed store file, so the file's own state counts
    // too.
    return !s.embedded || CloudBackend::instance().isReady();
}

CloudAuth *Cloud::auth() { return isReady() ? services().auth.data() : nullptr; }
CloudDocuments *Cloud::documents() { return isReady() ? services().documents.data() : nullptr; }
CloudFiles *Cloud::files() { return isReady() ? services().files.data() : nullptr; }

QString Cloud::currentUid()
{
    CloudAuth *a = auth();
    if (!a)
        return {};
    const std::optional<CloudUser> user = a->currentUser();
    return user ? user->uid : QString();
}

bool Cloud::needsNetwork()
{
    // The embedded accounts come only with the embedded file.
    return !qobject_cast<EmbeddedCloudAuth *>(auth());
}
