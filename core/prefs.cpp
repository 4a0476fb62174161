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
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &Prefs::retrySave);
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
    m_onDisk.clear();
    const TypedStoreFile::Recovered read = TypedStoreFile::loadRecovering(m_path);
    m_values = read.values;
    m_size = TypedStoreFile::serialize(m_values).size();
    if (read.whole()) {
        m_onDisk = read.fileBytes;
        return;
    }
    if (read.nothingStored())
        return; // a new install
    repair(read);
}

void Prefs::repair(const TypedStoreFile::Recovered &read)
{
    // Write first, then move: the damaged file is copied aside and stays in
    // place until the repaired store has been written over it, and the last
    // good version is not touched, so a crash at any step leaves what the
    // next start repairs again. A damaged last good version is copied aside
    // too; the next save replaces it.
    const QString previous = previousPath(m_path);
    const bool missing = read.file.status == TypedStoreFile::Status::Missing;
    QString what;
    if (missing) {
        what = QStringLiteral("no store file ") + m_path;
    } else {
        const QString aside = TypedStoreFile::copyAside(m_path);
        what = (read.file.status == TypedStoreFile::Status::Ok ? QStringLiteral("damaged store ")
                                                               : QStringLiteral("unreadable store "))
            + m_path + (read.file.error.isEmpty() ? QString() : QStringLiteral(" (") + read.file.error + QLatin1Char(')'))
            + (aside.isEmpty() ? QStringLiteral(" could not be copied aside") : QStringLiteral(" kept as ") + aside)
            + QStringLiteral(", %1 values read from it").arg(read.file.values.size());
    }
    QString from;
    if (read.previous.status == TypedStoreFile::Status::Missing) {
        from = QStringLiteral("no last good version");
    } else {
        from = QStringLiteral("%1 values restored from the last good version %2").arg(read.fromPrevious.size()).arg(previous);
        if (read.previousDamaged()) {
            const QString aside = TypedStoreFile::copyAside(previous);
            from += QStringLiteral(" (damaged itself")
                + (read.previous.error.isEmpty() ? QString() : QStringLiteral(": ") + read.previous.error)
                + (aside.isEmpty() ? QStringLiteral(", could not be copied aside)") : QStringLiteral(", kept as ") + aside + QLatin1Char(')'));
        }
    }
    qCWarning(lcData).noquote() << "Prefs:" << what << "-" << from
                                << (m_values.isEmpty() ? QStringLiteral("- starting with defaults") : QString());
    for (const QString &key : missing ? QStringList() : read.fromPrevious)
        qCWarning(lcData).noquote() << "Prefs: damaged value" << key << "restored from the last good version" << previous;
    for (const QString &key : read.lost)
        qCWarning(lcData).noquote() << "Prefs: damaged value" << key << "dropped, the last good version" << previous << "holds none";

    const QByteArray bytes = TypedStoreFile::serialize(m_values);
    QString error;
    if (AtomicFile::write(m_path, bytes, &error, AtomicFile::Access::Private) && TypedStoreFile::verify(m_path, m_values, &error)) {
        m_onDisk = bytes;
        return;
    }
    // The store is saved again with the next save; until then the file on
    // disk stays as it was (or as its copy aside is).
    qCWarning(lcData).noquote() << "Prefs: the repaired store could not be written yet:" << error;
    m_onDisk.clear();
    scheduleSave();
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
        // in memory and are tried again with the next write and by the
        // retry timer.
        saveFailed(error);
        return false;
    }
    m_dirty = false;
    saveSucceeded();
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

void Prefs::saveFailed(const QString &error)
{
    m_saveError = error;
    if (!std::exchange(m_failing, true)) {
        // Logged when saves start failing, not at every write after.
        qCWarning(lcData).noquote() << "Prefs: save failed, the stored file is kept and the changes are kept in"
                                    << "memory and tried again:" << error;
        m_retryMs = kFirstRetryMs;
        emit saveFailingChanged();
    } else {
        m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
    }
    saveFailures.bump();
    // No retry once the application is gone (the store's own destruction
    // at exit): what is still unsaved then is lost.
    if (!m_held && QCoreApplication::instance() && !QCoreApplication::closingDown())
        m_retryTimer.start(m_retryMs);
}

void Prefs::saveSucceeded()
{
    m_saveError.clear();
    m_retryTimer.stop();
    m_retryMs = kFirstRetryMs;
    if (std::exchange(m_failing, false)) {
        qCInfo(lcData).noquote() << "Prefs: saved again";
        emit saveFailingChanged();
    }
}

bool Prefs::retrySave()
{
    // Nothing left to save (the store was opened anew): the failure is over.
    if (!m_dirty || m_path.isEmpty()) {
        saveSucceeded();
        return !m_dirty;
    }
    return flush();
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
