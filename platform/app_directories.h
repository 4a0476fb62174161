#pragma once

#include <QString>

// The application's directories. Everything the app writes lives below the
// root: documents (user-visible files, the content database), support
// (preferences and private state) and temporary files.
class AppDirectories
{
public:
    virtual ~AppDirectories() = default;
    virtual QString root() const = 0;
    // Where cacheDir() lives: beside the data by default ("<root>/Caches").
    virtual QString cacheRoot() const;
    QString documentsDir() const;
    QString supportDir() const;
    QString temporaryDir() const;
    // Files the app can fetch or make again (map tiles, pictures, decoded
    // recitations, copies of cloud files), kept apart from the user's data
    // and pruned to a size cap (see DiskCache). Created on first use.
    QString cacheDir() const;

    // Creates the root and its folders and checks that files can be
    // written there. Empty when the data folder is usable, else one line
    // that says what is wrong (the path and the reason). When the only
    // problem is that the disk is full (no space left, over the quota or
    // over the file size limit), *full is set: the app can still start with
    // what it has stored, though it cannot save.
    QString checkUsable(bool *full = nullptr) const;

    static AppDirectories &instance();
    static void setInstance(AppDirectories *dirs);
};

// Desktop: the host's --data-dir, else the user's data location
// (~/.local/share/Sumavel on Linux). Caches go to the user's cache folder
// (~/.cache/Sumavel), or with --data-dir inside that folder, so a review or
// test run keeps to the folder it was given.
class DesktopAppDirectories : public AppDirectories
{
public:
    QString root() const override;
    QString cacheRoot() const override;
    void setRoot(const QString &path) { m_root = path; }

private:
    QString m_root;
};
