#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The application's own localisation: 19 languages, one flat JSON table per
// language under assets/l10n/, looked up by English text or short key.
class L10n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentCode READ currentCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRTL READ isRTL NOTIFY languageChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY languageChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY languageChanged)

public:
    static L10n &instance();
    static L10n *create(QQmlEngine *, QJSEngine *);

    // The supported codes in display order, and their names in their own language.
    static const QStringList &codes();
    static const QStringList &displayNames();

    // Chooses the language (stored code, else the device's when supported,
    // else English), loads the English table and the chosen one.
    void init();
    // Switches to a supported code; anything else is ignored.
    Q_INVOKABLE void setLanguage(const QString &code);

    Q_INVOKABLE QString tr(const QString &key) const;
    Q_INVOKABLE QString sb(const QString &a, const QString &b, const QString &c, const QString &fallback) const;
    // The text with every run of letters against the language's reading
    // direction (a Latin abbreviation or unit in Arabic, Arabic words in
    // English) set apart by Unicode isolates, so that each run keeps its order
    // and its place; a text without such letters comes back as it is.
    Q_INVOKABLE QString isolated(const QString &text) const;

    QString currentCode() const { return m_code; }
    int currentIndex() const { return int(codes().indexOf(m_code)); }
    QString currentName() const;
    bool isRTL() const { return m_code == QLatin1String("ar") || m_code == QLatin1String("ur"); }

    // Right-to-left when the first strongly directional character is.
    static Qt::LayoutDirection naturalDirection(const QString &text);
    // The table of a language; empty when the asset is missing or malformed.
    static QHash<QString, QString> load(const QString &code);
    // The table in a file: one JSON object whose values are all texts, else empty.
    static QHash<QString, QString> loadFile(const QString &path);
    static QString assetPath(const QString &code);

signals:
    void languageChanged(const QString &code);

private:
    L10n() = default;
    void apply(const QString &code);

    QString m_code = QStringLiteral("en");
    QHash<QString, QString> m_english;
    QHash<QString, QString> m_strings;
};
