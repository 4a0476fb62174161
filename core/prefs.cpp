#include "prefs.h"

#include "app_colors.h"
#include "platform/app_directories.h"
#include "base/typed_store_file.h"

#include <QDebug>
#include <QQmlEngine>

Prefs &Prefs::instance()
{
    static Prefs *prefs = new Prefs; // lives for the process
    return *prefs;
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

void Prefs::init(const QString &path)
{
    m_path = path.isEmpty() ? AppDirectories::instance().supportDir() + QStringLiteral("/preferences.json") : path;
    m_values.clear();
    const TypedStoreFile::LoadResult loaded = TypedStoreFile::load(m_path);
    switch (loaded.status) {
    case TypedStoreFile::Status::Missing:
        break;
    case TypedStoreFile::Status::Corrupt: {
        const QString aside = TypedStoreFile::moveAside(m_path);
        qWarning().noquote() << "Prefs: unreadable store" << m_path << "(" + loaded.error + ")"
                             << (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                                 : QStringLiteral("moved to ") + aside)
                             << "- starting with defaults";
        break;
    }
    case TypedStoreFile::Status::Ok:
        m_values = loaded.values;
        for (const QString &key : loaded.skippedKeys)
            qWarning().noquote() << "Prefs: unreadable value dropped:" << key;
        break;
    }
}

std::optional<int> Prefs::getInt(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::Int)
        return v.toInt();
    return std::nullopt;
}

std::optional<bool> Prefs::getBool(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<double> Prefs::getDouble(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::Double)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Prefs::getString(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> Prefs::getStringList(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList();
    return std::nullopt;
}

bool Prefs::setValue(const QString &key, const QVariant &value)
{
    const QVariant normal = TypedStoreFile::normalise(value);
    if (!normal.isValid()) {
        qWarning().noquote() << "Prefs: refused value of type" << value.typeName() << "for" << key;
        return false;
    }
    m_values.insert(key, normal);
    scheduleSave();
    return true;
}

void Prefs::remove(const QString &key)
{
    if (m_values.remove(key))
        scheduleSave();
}

void Prefs::clear()
{
    m_values.clear();
    scheduleSave();
}

void Prefs::scheduleSave()
{
    if (!m_path.isEmpty() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

bool Prefs::flush()
{
    m_saveTimer.stop();
    if (m_path.isEmpty())
        return false;
    QString error;
    if (!TypedStoreFile::save(m_path, m_values, &error)) {
        qWarning().noquote() << "Prefs: save failed:" << error;
        return false;
    }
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
