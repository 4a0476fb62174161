#include "wrist_store.h"
#include "base/log_categories.h"

#include "base/typed_store_file.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

WristStore::WristStore(const QString &path) : m_path(path)
{
    const TypedStoreFile::LoadResult loaded = TypedStoreFile::load(path);
    if (loaded.status == TypedStoreFile::Status::Corrupt) {
        const QString aside = TypedStoreFile::moveAside(path);
        qCWarning(lcWatch).noquote() << "WristStore: unreadable store (" + loaded.error + "), moved aside as"
                             << (aside.isEmpty() ? QStringLiteral("(failed)") : aside);
        return;
    }
    m_values = loaded.values;
}

QString WristStore::pathIn(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("Wrist/preferences.json"));
}

std::optional<QString> WristStore::text(const QString &key) const
{
    return TypedStoreFile::toText(m_values.value(key));
}

bool WristStore::setText(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString error;
    if (!TypedStoreFile::save(m_path, m_values, &error)) {
        qCWarning(lcWatch).noquote() << "WristStore: cannot save" << key << "(" + error + ")";
        return false;
    }
    return true;
}
