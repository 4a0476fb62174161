#pragma once

#include "cloud_auth.h"
#include "cloud_documents.h"
#include "cloud_files.h"

#include <QObject>
#include <QString>
#include <QUrl>

// Where a hosted backend lives; every field comes from build settings.
struct RestCloudConfig
{
    QString project;
    QString apiKey;
    QString bucket;
    QUrl authUrl;      // Identity Toolkit v1 base
    QUrl firestoreUrl; // Firestore v1 base
    QUrl storageUrl;   // Storage v0 base
    // How often live queries ask again: every pollIntervalMs at first and
    // after a write of this process; each answer that changes nothing
    // doubles the pause, up to kPollBackOffFactor times pollIntervalMs.
    int pollIntervalMs = 1000;
    static constexpr int kPollBackOffFactor = 30;
    bool isComplete() const;
};

// Announces every change of the signed-in user of whichever backend is in
// use, so that listeners need not follow the backend being replaced.
class CloudEvents : public QObject
{
    Q_OBJECT
public:
    static CloudEvents &instance();
signals:
    void signInStateChanged();
};

// The cloud backend in use: accounts, documents and files. Not ready until
// initialize succeeds; every store checks isReady before touching the cloud.
class Cloud
{
public:
    // The hosted backend when the build settings name one, else the
    // embedded file (CloudBackend::defaultPath). False with the error text
    // when the backend cannot start.
    static bool initialize(QString *error);
    // Installs the given services (tests, or another backend); takes
    // ownership. Null services make the backend not ready.
    static void install(CloudAuth *auth, CloudDocuments *documents, CloudFiles *files);
    static void shutdown();

    static bool isReady();
    static CloudAuth *auth();
    static CloudDocuments *documents();
    static CloudFiles *files();

    // The current user's id, "" when nobody is signed in or not ready.
    static QString currentUid();

    // Whether reaching the backend needs the network: false for the
    // embedded backend (a file on this machine), true for a hosted one.
    static bool needsNetwork();

    static RestCloudConfig buildConfig();
};
