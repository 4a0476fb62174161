#pragma once

#include "glance_store.h"
#include "url_opener.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QVariantHash>

#include "base/typed_store_file.h"

// A data folder of its own with the app group and the widget's store.
struct GlanceFixture
{
    QTemporaryDir dir;
    GlanceStore group{dir.path() + QStringLiteral("/AppGroup/preferences.json")};
    GlanceStore own{dir.path() + QStringLiteral("/Glance/preferences.json"), GlanceStore::Keeper::Widget};

    bool writeGroup(const QVariantHash &values) const { return TypedStoreFile::save(group.path(), values); }
    bool writeOwn(const QVariantHash &values) const { return TypedStoreFile::save(own.path(), values); }
    QVariantHash groupValues() const { return TypedStoreFile::load(group.path()).values; }
    QVariantHash ownValues() const { return TypedStoreFile::load(own.path()).values; }
};

// Records the URLs the widget asks to open.
class RecordingUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened << url; }
    QList<QUrl> opened;
};
