/*
 * Loads the supplication categories for the current language, sorts them by id, narrows them by a
 * search that ignores case and accents, and opens the chosen one. Control runs from start()
 * through load() and parseCategories(); after that the search methods work on what was loaded. The
 * full list, the filtered list, the search text and the searching flag belong together: each
 * method that changes them updates all it needs first and then calls showRows(), which picks the
 * list the model gets.
 */
#include "dua_screen.h"
#include "base/log_categories.h"

#include "content_common.h"
#include "content_routes.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/screen_result.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QHash>
#include <algorithm>

int DuaCategoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DuaCategoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap row = m_rows.at(index.row()).toMap();
    switch (role) {
    case NumberRole:
        // This is the category's id, not its row, so a category keeps its number while the list is
        // filtered. Going through double accepts each numeric form that parseCategories() lets in;
        // 3.0 shows as "03".
        return twoDigits(qint64(row.value(QStringLiteral("id")).toDouble()));
    case TitleRole:
        return row.value(QStringLiteral("title")).toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> DuaCategoryModel::roleNames() const
{
    return {{NumberRole, "number"}, {TitleRole, "title"}};
}

void DuaCategoryModel::setRows(const QVariantList &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

DuaScreenState::DuaScreenState(QObject *parent)
    : QObject(parent)
{
}

DuaScreenState::~DuaScreenState() = default;

QVariantList DuaScreenState::parseCategories(const QString &text)
{
    const QVariant decoded = lenientJsonDecode(text);
    // A top-level array turns into an empty map here, so the lookup itself is harmless and the
    // type test below rejects it.
    const QVariant response = decoded.toMap().value(QStringLiteral("response"));
    if (decoded.metaType().id() != QMetaType::QVariantMap || response.metaType().id() != QMetaType::QVariantMap)
        throw std::runtime_error("no object under \"response\"");
    const QVariant data = response.toMap().value(QStringLiteral("data"));
    if (data.metaType().id() != QMetaType::QVariantList)
        throw std::runtime_error("no list under \"data\"");
    QVariantList categories = data.toList();
    // One bad category rejects the whole file. The check must precede the sort, whose comparison
    // would read a missing id as 0 and misplace the entry without notice.
    for (const QVariant &category : categories) {
        if (category.metaType().id() != QMetaType::QVariantMap)
            throw std::runtime_error("a category that is not an object");
        const QVariant id = category.toMap().value(QStringLiteral("id"));
        if (id.metaType().id() != QMetaType::Double && id.metaType().id() != QMetaType::LongLong
            && id.metaType().id() != QMetaType::Int)
            throw std::runtime_error("a category without a numeric \"id\"");
    }
    // Categories with equal ids keep their order in the file.
    std::stable_sort(categories.begin(), categories.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("id")).toDouble() < b.toMap().value(QStringLiteral("id")).toDouble();
    });
    return categories;
}

QString DuaScreenState::_stripDiacritics(const QString &text)
{
    // Built once, on first use, by turning the groups round: each marked letter becomes a key that
    // leads to its plain letter. Only lower-case letters are listed, so the text must be lowered
    // beforehand, as _fold() does.
    static const QHash<char32_t, char32_t> table = [] {
        const std::pair<char32_t, const char32_t *> groups[] = {
            {U'a', U"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u0101\u0103\u0105"},
            {U'c', U"\u00E7\u0107\u010D"},
            {U'd', U"\u010F\u1E0D"},
            {U'e', U"\u00E8\u00E9\u00EA\u00EB\u0113\u0117\u0119\u011B"},
            {U'i', U"\u00EC\u00ED\u00EE\u00EF\u012B\u012F"},
            {U'h', U"\u1E25"},
            {U'l', U"\u0142"},
            {U'n', U"\u00F1\u0144\u0148"},
            {U'o', U"\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u014D\u0151"},
            {U'r', U"\u0159"},
            {U's', U"\u015B\u0161\u015F\u1E63"},
            {U't', U"\u0165\u1E6D"},
            {U'u', U"\u00F9\u00FA\u00FB\u00FC\u016B\u016F\u0171\u0173"},
            {U'y', U"\u00FD\u00FF"},
            {U'z', U"\u017E\u017A\u017C\u1E93"},
        };
        QHash<char32_t, char32_t> map;
        for (const auto &[plain, marked] : groups)
            for (const char32_t *c = marked; *c; ++c)
                map.insert(*c, plain);
        return map;
    }();
    // Working on code points keeps characters beyond U+FFFF whole. A character not in the table
    // maps to itself, so Arabic or Urdu letters pass unchanged, as does a separate combining
    // accent.
    QList<uint> codePoints = text.toUcs4();
    for (uint &c : codePoints)
        c = table.value(c, c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}

QString DuaScreenState::_fold(const QString &text)
{
    // "Ṣalāh" becomes "ṣalāh" and then "salah"; in the other order the capital would miss the
    // table.
    return _stripDiacritics(text.toLower());
}

QVariantList DuaScreenState::filter(const QVariantList &all, const QString &text)
{
    if (text.isEmpty())
        return all;
    // Text and titles go through the same folding, so "salah" and "Ṣalāh" find each other. The
    // match may lie anywhere in the title, and the order of the list is kept.
    const QString needle = _fold(text);
    QVariantList found;
    for (const QVariant &category : all) {
        if (_fold(category.toMap().value(QStringLiteral("title")).toString()).contains(needle))
            found.append(category);
    }
    return found;
}

void DuaScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("dua_list_page_visit"));
    load();
}

void DuaScreenState::load()
{
    const QString code = L10n::instance().currentCode();
    auto text = ContentAssets::readText(QStringLiteral("data/dua_") + code + QStringLiteral(".json"));
    // English steps in only when the language's own file cannot be read. A file that is read but
    // fails to parse leaves the list empty instead.
    if (!text)
        text = ContentAssets::readText(QStringLiteral("data/dua_en.json"));
    QVariantList categories;
    if (text) {
        try {
            categories = parseCategories(*text);
        } catch (const std::exception &e) {
            qCWarning(lcContent).noquote() << QStringLiteral("Something went wrong! ") + QString::fromUtf8(e.what());
            categories.clear();
        }
    } else {
        qCWarning(lcContent).noquote() << "DuaScreen: no supplication file, the list stays empty";
    }
    m_all = categories;
    // Filtered with the current text, so a search text set before loading still applies to the new
    // list.
    m_filtered = filter(m_all, m_searchText);
    m_loaded = true;
    showRows();
    // showRows() compares only the moments before and after its own reset, when m_loaded is
    // already set, so it would miss a change that the flag itself causes. This signal makes
    // bindings read again in any case.
    emit emptyChanged();
}

void DuaScreenState::showRows()
{
    // Must be read before the rows are replaced, as the comparison below needs the old state.
    const bool wasEmpty = empty();
    // Outside a search the text is ignored and the full list shown, even if m_searchText still
    // holds something.
    const QString shown = m_searching ? m_searchText : QString();
    m_rows.setRows(shown.isEmpty() ? m_all : m_filtered);
    if (empty() != wasEmpty)
        emit emptyChanged();
}

void DuaScreenState::setSearchText(const QString &text)
{
    // Stops needless filtering and signals when a bound text field writes back the value it was
    // just given.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_filtered = filter(m_all, text);
    emit searchTextChanged();
    showRows();
}

void DuaScreenState::toggleSearch()
{
    if (m_searching) {
        endSearch();
        return;
    }
    // The fields are set before the first signal, so a handler sees a consistent new search with
    // no text. The focus request comes last, once bindings to the searching flag have had their
    // chance to show the field.
    m_searching = true;
    m_searchText.clear();
    m_filtered = m_all;
    emit searchingChanged();
    emit searchTextChanged();
    showRows();
    emit focusSearchRequested();
}

void DuaScreenState::endSearch()
{
    // This can also run when no search is active, for example after a detail page closes. Then
    // searchingChanged is held back, while the other signals still go out and the rows are set
    // again.
    const bool was = m_searching;
    m_searching = false;
    m_searchText.clear();
    m_filtered = m_all;
    if (was)
        emit searchingChanged();
    emit searchTextChanged();
    emit searchClosed();
    showRows();
}

void DuaScreenState::open(int row)
{
    // The index refers to the rows on display, so during a search it counts within the filtered
    // list, not within m_all.
    const QVariantList &shown = m_rows.rows();
    if (row < 0 || row >= shown.size())
        return;
    // A copy, because the reference above points into the model, whose list a later reset
    // replaces.
    const QVariantMap category = shown.at(row).toMap();
    DuaDetailArgs args;
    args.title = category.value(QStringLiteral("title")).toString();
    for (const QVariant &dua : category.value(QStringLiteral("duas")).toList())
        if (dua.metaType().id() == QMetaType::QVariantMap)
            args.duas.append(dua);
    QObject *opened = AppRoutes::instance().pushOnRoot(
        RoutePage::of(QStringLiteral("features/content/DuaDetailScreen.qml"), QVariant::fromValue(args)), false);
    // The cast gives null when there is no result object of this type; the page then opens without
    // a callback and the search stays as it was.
    if (auto *result = qobject_cast<ScreenResult *>(opened)) {
        const QPointer<DuaScreenState> self(this);
        // Returning from the detail page ends the search, provided this state and its screen still
        // exist. Passing this as context also drops the connection when the state is destroyed.
        connect(result, &ScreenResult::completed, this, [self] {
            if (self && self->m_screen)
                self->endSearch();
        });
    }
}
