#include "prefs.h"
#include "base/log_categories.h"

#include "app_colors.h"
#include "l10n.h"
#include "platform/app_directories.h"
#include "base/atomic_file.h"
#include "base/typed_store_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>
#include <utility>

Prefs &Prefs::instance()
{
    // Destroyed at exit, after the event loop: its destructor saves what
    // is still pending.
    static Prefs prefs;
    return prefs;
}

Prefs *Prefs::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

Prefs::Prefs()
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    connect(&m_saveTimer, &QTimer::timeout, this, &Prefs::flush);
    connect(&themeChanged, &CounterNotifier::changed, this, &Prefs::themeColorChanged);
}

Prefs::~Prefs()
{
    flushPending();
}

void Prefs::flushPending()
{
    if (m_dirty)
        flush();
}

void Prefs::init(const QString &path)
{
    m_path = path.isEmpty() ? AppDirectories::instance().supportDir() + QStringLiteral("/preferences.json") : path;
    m_dirty = false;
    m_saveTimer.stop(); // the values are read anew: nothing is pending
    // Quitting leaves the event loop before the save timer fires.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Prefs::flushPending, Qt::UniqueConnection);
    m_values.clear();
    m_onDisk.clear();
    TypedStoreFile::LoadResult loaded = TypedStoreFile::load(m_path, &m_onDisk);
    bool restored = false; // the values come from the last good version
    if (loaded.status == TypedStoreFile::Status::Corrupt) {
        const QString aside = TypedStoreFile::moveAside(m_path);
        const QString where = aside.isEmpty() ? QStringLiteral("could not be moved aside") : QStringLiteral("moved to ") + aside;
        const QString previous = previousPath(m_path);
        const TypedStoreFile::LoadResult kept = TypedStoreFile::load(previous, &m_onDisk);
        switch (kept.status) {
        case TypedStoreFile::Status::Ok:
            qCWarning(lcData).noquote() << "Prefs: unreadable store" << m_path << "(" + loaded.error + ")" << where
                                 << "- restored the last good version" << previous;
            loaded = kept;
            restored = true;
            m_dirty = true; // the store file is written again from it
            break;
        case TypedStoreFile::Status::Missing:
            qCWarning(lcData).noquote() << "Prefs: unreadable store" << m_path << "(" + loaded.error + ")" << where
                                 << "- starting with defaults";
            break;
        case TypedStoreFile::Status::Corrupt: {
            const QString previousAside = TypedStoreFile::moveAside(previous);
            qCWarning(lcData).noquote() << "Prefs: unreadable store" << m_path << "(" + loaded.error + ")" << where
                                 << "and its last good version" << previous << "(" + kept.error + ")"
                                 << (previousAside.isEmpty() ? QStringLiteral("could not be moved aside")
                                                             : QStringLiteral("moved to ") + previousAside)
                                 << "- starting with defaults";
            break;
        }
        }
    }
    if (loaded.status == TypedStoreFile::Status::Ok) {
        m_values = loaded.values;
        if (restored) {
            for (const QString &key : loaded.skippedKeys + loaded.missingKeys)
                qCWarning(lcData).noquote() << "Prefs: damaged value" << key << "in the last good version, dropped";
        } else if (!loaded.skippedKeys.isEmpty() || !loaded.missingKeys.isEmpty()) {
            repairValues(loaded);
        }
    } else {
        m_onDisk.clear();
    }
    m_size = TypedStoreFile::serialize(m_values).size();
    if (m_dirty)
        scheduleSave();
}

void Prefs::repairValues(const TypedStoreFile::LoadResult &loaded)
{
    // Each damaged value comes from the last good version when it holds a
    // sound one; the damaged file is kept aside, and the last good version
    // stays as it is until a repaired store has been saved over it.
    const QString previous = previousPath(m_path);
    const TypedStoreFile::LoadResult kept = TypedStoreFile::load(previous);
    const QString aside = TypedStoreFile::moveAside(m_path);
    const QString where = aside.isEmpty() ? QStringLiteral("could not be moved aside") : QStringLiteral("kept as ") + aside;
    QStringList damaged = loaded.skippedKeys;
    for (const QString &key : loaded.missingKeys)
        if (!damaged.contains(key))
            damaged << key;
    for (const QString &key : std::as_const(damaged)) {
        const bool sound = kept.status == TypedStoreFile::Status::Ok && kept.values.contains(key);
        if (sound) {
            m_values.insert(key, kept.values.value(key));
            qCWarning(lcData).noquote() << "Prefs: damaged value" << key << "restored from the last good version"
                                        << previous << "- the damaged store" << where;
        } else {
            qCWarning(lcData).noquote() << "Prefs: damaged value" << key << "dropped, the last good version"
                                        << previous << "holds none - the damaged store" << where;
        }
    }
    m_onDisk.clear();
    m_dirty = true;
}

std::optional<int> Prefs::getInt(const QString &key) const
{
    return TypedStoreFile::toInt(m_values.value(key));
}

std::optional<bool> Prefs::getBool(const QString &key) const
{
    return TypedStoreFile::toBool(m_values.value(key));
}

std::optional<double> Prefs::getDouble(const QString &key) const
{
    return TypedStoreFile::toReal(m_values.value(key));
}

std::optional<QString> Prefs::getString(const QString &key) const
{
    return TypedStoreFile::toText(m_values.value(key));
}

std::optional<QStringList> Prefs::getStringList(const QString &key) const
{
    return TypedStoreFile::toTextList(m_values.value(key));
}

bool Prefs::setValue(const QString &key, const QVariant &value)
{
    return setValues({{key, value}});
}

bool Prefs::setValues(const QList<std::pair<QString, QVariant>> &values)
{
    QList<QVariant> normal;
    qint64 size = m_size;
    for (const auto &[key, value] : values) {
        const QVariant stored = TypedStoreFile::normalise(value);
        if (!stored.isValid()) {
            qCWarning(lcData).noquote() << "Prefs: refused value of type" << value.typeName() << "for" << key;
            return false;
        }
        const qint64 entry = TypedStoreFile::entrySize(key, stored);
        if (entry > TypedStoreFile::kMaxValueBytes) {
            qCWarning(lcData).noquote() << "Prefs: value for" << key << "refused:" << entry << "bytes, over the limit of"
                                        << TypedStoreFile::kMaxValueBytes << "- the previous value is kept";
            return false;
        }
        const auto old = m_values.constFind(key);
        size += entry - (old == m_values.cend() ? 0 : TypedStoreFile::entrySize(key, *old));
        normal.append(stored);
    }
    if (size > TypedStoreFile::kMaxFileBytes) {
        QStringList keys;
        for (const auto &entry : values)
            keys.append(entry.first);
        qCWarning(lcData).noquote() << (keys.size() == 1 ? "Prefs: value for" : "Prefs: values for")
                                    << keys.join(QStringLiteral(", ")) << "refused: the store would grow over"
                                    << TypedStoreFile::kMaxFileBytes << "bytes - the previous"
                                    << (keys.size() == 1 ? "value is" : "values are") << "kept";
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values.insert(values[i].first, normal[i]);
    m_size = size;
    scheduleSave();
    return true;
}

QString Prefs::refusedChangeMessage()
{
    return L10n::instance().tr(QStringLiteral("This change could not be saved because the app's storage is full."));
}

void Prefs::remove(const QString &key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return;
    m_size -= TypedStoreFile::entrySize(key, *it);
    m_values.remove(key);
    scheduleSave();
}

void Prefs::clear()
{
    m_values.clear();
    m_size = TypedStoreFile::serialize(m_values).size();
    scheduleSave();
}

void Prefs::scheduleSave()
{
    m_dirty = true;
    if (!m_held && !m_path.isEmpty() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void Prefs::holdSaves()
{
    m_held = true;
}

void Prefs::releaseSaves()
{
    if (!std::exchange(m_held, false))
        return;
    if (m_dirty)
        scheduleSave();
}

bool Prefs::flush()
{
    m_saveTimer.stop();
    if (m_path.isEmpty())
        return false;
    const QByteArray bytes = TypedStoreFile::serialize(m_values);
    m_size = bytes.size();
    QString error;
    if (bytes.size() > TypedStoreFile::kMaxFileBytes)
        error = QStringLiteral("%1 bytes, over the limit of %2").arg(bytes.size()).arg(TypedStoreFile::kMaxFileBytes);
    bool written = error.isEmpty() && AtomicFile::write(m_path, bytes, &error, AtomicFile::Access::Private);
    // A save that does not read back replaces nothing: the content it
    // replaced is written again and the last good version stays.
    if (written && !TypedStoreFile::verify(m_path, m_values, &error)) {
        written = false;
        QString restoreError;
        if (!m_onDisk.isEmpty() && !AtomicFile::write(m_path, m_onDisk, &restoreError, AtomicFile::Access::Private))
            error += QStringLiteral("; the previous content could not be written back: ") + restoreError;
    }
    if (!written) {
        // The file on disk keeps its last good content; the values stay
        // pending and are tried again with the next write. The same
        // failure is logged once, not at every write.
        if (error != m_saveError)
            qCWarning(lcData).noquote() << "Prefs: save failed, the stored file is kept:" << error;
        m_saveError = error;
        return false;
    }
    m_saveError.clear();
    m_dirty = false;
    // The content just replaced becomes the last good version. Should that
    // fail, the store file itself is saved; the older version stays.
    if (!m_onDisk.isEmpty() && m_onDisk != bytes) {
        QString keepError;
        if (!AtomicFile::write(previousPath(m_path), m_onDisk, &keepError, AtomicFile::Access::Private)) {
            if (keepError != m_keepError)
                qCWarning(lcData).noquote() << "Prefs: last good version not kept:" << keepError;
            m_keepError = keepError;
        } else {
            m_keepError.clear();
        }
    }
    m_onDisk = bytes;
    return true;
}

QString Prefs::themeColorName() const
{
    return getString(QStringLiteral("Primary_Theme_Color")).value_or(QString::fromLatin1(kDefaultTheme));
}

QColor Prefs::themeColor() const
{
    if (const auto color = AppColors::lookup(themeColorName()))
        return *color;
    return AppColors::named(QString::fromLatin1(kDefaultTheme));
}

QColor Prefs::themeInk() const
{
    // Read against the lightest tint of the theme too, which cards are filled with.
    const QColor theme = themeColor();
    const QColor tint = QColor::fromRgbF(1 - 0.08 * (1 - theme.redF()), 1 - 0.08 * (1 - theme.greenF()),
                                         1 - 0.08 * (1 - theme.blueF()));
    return AppColors::readable(theme, tint);
}

QColor Prefs::lightThemeColor() const
{
    return AppColors::lightTint(themeColor());
}

bool Prefs::isDefaultTheme() const
{
    return themeColorName() == QLatin1String(kDefaultTheme);
}

void Prefs::setThemeColorName(const QString &name)
{
    setString(QStringLiteral("Primary_Theme_Color"), name);
    setString(QStringLiteral("ThemeColor"), name);
    emit themeColorStored(name);
    themeChanged.bump();
}

bool Prefs::isIntroShown() const
{
    return getBool(QStringLiteral("IntroScreenShow")).value_or(false);
}

void Prefs::setIntroShown()
{
    setBool(QStringLiteral("IntroScreenShow"), true);
}
