/*
 * Lists books in two languages, downloads the chosen one as a PDF into the documents folder and
 * offers the saved file to open or share. A tap in didSelectRow locks the list and starts savePdf,
 * a coroutine that ends in a card on success, or in a message or the no-internet notice on
 * failure. Failures unlock the list at once; after a success it stays locked until a card button
 * or a change of language unlocks it. The overlay shows either progress or a message, and a
 * message clears itself by timer.
 */
#include "book_screen.h"
#include "base/log_categories.h"

#include "content_common.h"
#include "base/atomic_file.h"
#include "core/navigation/app_routes.h"
#include "core/network_guard.h"
#include "platform/address_settings.h"
#include "platform/app_directories.h"
#include "platform/external_links.h"
#include "platform/http_client.h"
#include "services/fir_analytics.h"

#include <algorithm>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

namespace BookCatalog {

const QList<Book> &english()
{
    // The order is part of the data: a book's place here is its place in the comma-separated id
    // setting, and the length of this list shifts the Urdu ids. The second text names the saved
    // file, so changing it makes an already saved copy go unfound and be downloaded again.
    static const QList<Book> books = {
        {QStringLiteral("Answer to an Enemy of Islam"), QStringLiteral("Answer_to_an_Enemy_of_Islam"), 0},
        {QStringLiteral("The Proof of Prophethood"), QStringLiteral("The_Proof_of_Prophethood"), 0},
        {QStringLiteral("Usool Al Hadeeth"), QStringLiteral("Usual_Al_Hadeeth"), 0},
        {QStringLiteral("Sahih al- bukhari\u2019s first and last Hadith"),
         QStringLiteral("Sahih_al_bukharis_first_and_last_Hadith"), 1},
        {QStringLiteral("The Path Of Islam"), QStringLiteral("The_Path_Of_Islam"), 1},
        {QStringLiteral("40 Statements of the Righteous Elders"), QStringLiteral("40_Statements_of_the_Righteous_Elders"), 1},
        {QStringLiteral("Why do we Pray"), QStringLiteral("Why_do_we_Pray"), 1},
        {QStringLiteral("Rulings Pertaining to Ramadan"), QStringLiteral("Rulings_Pertaining_to_Ramadan"), 1},
        {QStringLiteral("The Holy Qur'an"), QStringLiteral("The_Holy_Quran"), 1},
        {QStringLiteral("The Book of Eemaan"), QStringLiteral("The_Book_of_Immaan"), 0},
        {QStringLiteral("The Islamic Openings"), QStringLiteral("The_Islamic_Openings"), 0},
    };
    return books;
}

const QList<Book> &urdu()
{
    static const QList<Book> books = {
        {QStringLiteral("80 Virtues of Ramadan Mubarak"), QStringLiteral("80_Virtues_of_Ramadan_Mubarak"), 0},
        {QStringLiteral("Blessings of Sayyida Fatima Al-Zahra (RA)"),
         QStringLiteral("Blessings_of_Sayyida_Fatima_Al_Zahra"), 0},
        {QStringLiteral("Punishments for Not Praying"), QStringLiteral("Punishments_for_Not_Praying"), 0},
    };
    return books;
}

const QList<Book> &of(const QString &language)
{
    return language == QLatin1String("Urdu") ? urdu() : english();
}

QUrl url(const QString &language, int index)
{
    const QList<Book> &books = of(language);
    if (index < 0 || index >= books.size())
        return {};
    const QStringList ids = AddressSettings::value(AddressSettings::kBookFileIds).split(u',');
    // One id list serves both languages, English first: with 11 English books, Urdu index 2 reads
    // the id at position 13. A list that is too short yields an empty id and so an empty address,
    // which savePdf reports as invalid.
    const int position = language == QLatin1String("Urdu") ? int(english().size()) + index : index;
    const QString id = ids.value(position).trimmed();
    const QString host = AddressSettings::value(AddressSettings::kBooksHost).trimmed();
    if (host.isEmpty() || id.isEmpty())
        return {};
    QUrl url(host);
    // Checked on the configured host before path and query are added; a refused host ends like a
    // missing one, in an empty address.
    if (!HttpClient::isAllowedUrl(url))
        return {};
    url.setPath(QStringLiteral("/u/%1/uc").arg(books.at(index).folder));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), id);
    query.addQueryItem(QStringLiteral("export"), QStringLiteral("download"));
    url.setQuery(query);
    return url;
}

} // namespace BookCatalog

namespace {
std::chrono::milliseconds &downloadLimit()
{
    // Zero means no override, and savePdf then uses kDefaultLimit, one minute. The value is shared
    // between screens and read when a request is built.
    static std::chrono::milliseconds limit{0};
    return limit;
}
constexpr std::chrono::milliseconds kDefaultLimit{60000};
constexpr qint64 kMaxBookBytes = 200LL * 1024 * 1024;
} // namespace

BookScreenState::BookScreenState(QObject *parent)
    : QObject(parent)
{
    m_overlayTimer.setSingleShot(true);
    m_overlayTimer.setInterval(kMessageDuration);
    connect(&m_overlayTimer, &QTimer::timeout, this, &BookScreenState::hudDismiss);
}

BookScreenState::~BookScreenState()
{
    m_overlayTimer.stop();
}

void BookScreenState::setDownloadLimit(std::chrono::milliseconds limit)
{
    downloadLimit() = limit;
}

QStringList BookScreenState::titles() const
{
    QStringList list;
    for (const Book &book : BookCatalog::of(m_language))
        list << book.title;
    return list;
}

void BookScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    FirAnalytics::logEvent(QStringLiteral("islamic_book_page_visit"));
}

void BookScreenState::segmentChanged(int index)
{
    if (index == m_segment)
        return;
    m_segment = index;
    // Set before segmentUpdated, so a handler that reads titles gets the new language's list.
    // Index 1 is Urdu, any other index English.
    m_language = index == 1 ? QStringLiteral("Urdu") : QStringLiteral("English");
    emit segmentUpdated();
    hideCard();
    setListEnabled(true);
}

void BookScreenState::didSelectRow(int index)
{
    const QList<Book> &books = BookCatalog::of(m_language);
    if (index < 0 || index >= books.size())
        return;
    hudShow();
    m_selectedTitle = books.at(index).title;
    m_selectedIndex = index;
    emit cardChanged();
    // Disabled before the fetch starts: an outcome known at once (no
    // address, a saved file) sets the list itself.
    setListEnabled(false);
    savePdf(BookCatalog::url(m_language, index), books.at(index).stem);
}

// Takes its arguments by value because the coroutine can outlive the caller's temporaries. After
// each wait the screen may be gone, so alive is tested before this is touched again; only in that
// case does it end without fetchEnded.
QCoro::Task<void> BookScreenState::savePdf(QUrl url, QString stem)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The outcome, shown only while the screen is open.
    auto ended = [alive, this] {
        if (!alive.expired())
            emit fetchEnded();
    };
    if (!url.isValid() || url.isEmpty()) {
        fail(QStringLiteral("Invalid URL."));
        ended();
        co_return;
    }
    m_fileStem = stem.remove(u' ');
    const QString target = QDir(AppDirectories::instance().documentsDir()).filePath(m_fileStem + QStringLiteral(".pdf"));
    // A saved copy is used without a network check, so the book can be opened offline too.
    if (QFileInfo::exists(target)) {
        showCard(target);
        hudDismiss();
        ended();
        co_return;
    }
    const bool online = co_await NetworkGuard::isOnline();
    if (alive.expired())
        co_return;
    if (!online) {
        showNoInternet();
        ended();
        co_return;
    }
    HttpRequest request;
    request.url = url;
    request.timeoutMs = int((downloadLimit().count() > 0 ? downloadLimit() : kDefaultLimit).count());
    request.maxBodyBytes = kMaxBookBytes;
    request.onProgress = [this, alive](qint64 received, qint64 total) {
        if (!alive.expired())
            setProgress(received, total);
    };
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (alive.expired())
        co_return;
    // The checks run in order: status, transport error, empty body, file signature. A 404 is thus
    // reported by its number whatever else the response holds, and a web page sent with status 200
    // is stopped by the missing %PDF- mark.
    if (response.status > 399) {
        fail(QStringLiteral("Download error: HTTP %1").arg(response.status));
    } else if (!response.error.isEmpty()) {
        // A body over the limit is the file's fault; everything else is the
        // connection's.
        if (response.error == HttpClient::tooLargeError(kMaxBookBytes)) {
            fail(QStringLiteral("Download error: ") + response.error);
        } else {
            qCWarning(lcContent).noquote() << "BookScreen: download failed:" << response.error;
            showNoInternet();
        }
    } else if (response.body.isEmpty()) {
        fail(QStringLiteral("Downloaded PDF is empty."));
    } else if (!response.body.startsWith("%PDF-")) {
        qCWarning(lcContent).noquote() << "BookScreen: the answer is not a PDF file, nothing saved";
        fail(QStringLiteral("Download error: not a PDF"));
    } else {
        // Written under a temporary name, every write checked, and renamed
        // when complete: a full disk leaves no cut-short book behind.
        QString error;
        if (!AtomicFile::write(target, response.body, &error)) {
            fail(QStringLiteral("Saving error: ") + error);
        } else {
            showCard(target);
            hudDismiss();
            FirAnalytics::logEvent(QStringLiteral("save_book_page_visit"), eventParameters());
        }
    }
    ended();
}

QVariantMap BookScreenState::eventParameters() const
{
    // An index that does not fit the current language's list gives a default book here, and so an
    // empty name, instead of an out-of-range access.
    const QList<Book> &books = BookCatalog::of(m_language);
    return {{QStringLiteral("Book Language"), m_language},
            {QStringLiteral("Book Name"), books.value(m_selectedIndex).title}};
}

void BookScreenState::fail(const QString &message)
{
    hudShowMessage(message);
    setListEnabled(true);
}

// Ends the attempt as fail does, but with the notice in place of a timed message; without a screen
// the list is still unlocked.
void BookScreenState::showNoInternet()
{
    hudDismiss();
    if (m_screen)
        NetworkGuard::showNoInternet(m_screen);
    setListEnabled(true);
}

// Looks at the disk on each call, since the file may have been deleted after the card appeared.
QString BookScreenState::savedFile() const
{
    // Open and Share use the path the book was saved to, never another file
    // that merely carries the stem in its name.
    if (m_savedFilePath.isEmpty() || !QFileInfo::exists(m_savedFilePath)) {
        qCWarning(lcContent).noquote() << QStringLiteral("Could not locate PDF file: ") + m_savedFilePath
                                    + QStringLiteral(" is missing");
        return {};
    }
    return m_savedFilePath;
}

void BookScreenState::btnOpenClick()
{
    showSavedPdf();
    FirAnalytics::logEvent(QStringLiteral("read_book_page_visit"), eventParameters());
    setListEnabled(true);
    hideCard();
}

void BookScreenState::showSavedPdf()
{
    const QString path = savedFile();
    if (path.isEmpty() || !m_screen)
        return;
    AppRoutes::instance().pushOnRoot(
        RoutePage{QStringLiteral("features/content/PdfViewerScreen.qml"), {{QStringLiteral("path"), path}}}, false);
}

void BookScreenState::btnShare(QQuickItem *button)
{
    const QString path = savedFile();
    // Unlocked before the path is checked, so a missing file leaves the list usable with the card
    // still shown.
    setListEnabled(true);
    if (path.isEmpty())
        return;
    hideCard();
    ShareSheet::instance().share(QString(), {path}, QString(), screenRect(button));
}

void BookScreenState::btnDownloadClose()
{
    hideCard();
    setListEnabled(true);
}

void BookScreenState::showCard(const QString &path)
{
    m_savedFilePath = path;
    m_cardHidden = false;
    emit cardChanged();
}

// Leaves m_savedFilePath as it is; the next showCard replaces it.
void BookScreenState::hideCard()
{
    if (m_cardHidden)
        return;
    m_cardHidden = true;
    emit cardChanged();
}

void BookScreenState::setListEnabled(bool enabled)
{
    if (enabled == m_listEnabled)
        return;
    m_listEnabled = enabled;
    emit listEnabledChanged();
}

void BookScreenState::hudShow()
{
    // An earlier message's timer would otherwise dismiss this overlay in the middle of the
    // download.
    m_overlayTimer.stop();
    m_overlayShown = true;
    m_overlayMessage.clear();
    // A total of -1 counts as unknown and clears the percentage left by the last download.
    setProgress(0, -1);
    emit overlayChanged();
}

void BookScreenState::setProgress(qint64 received, qint64 total)
{
    // Multiplies before dividing, as whole-number division would otherwise give 0 until the end: 3
    // of 8 bytes give 300 / 8 = 37%. An unknown total gives no text, and the signal is sent only
    // when the text changes, not for each chunk received.
    const QString text = total > 0
        ? QStringLiteral("%1%").arg(int(std::clamp<qint64>(received * 100 / total, 0, 100)))
        : QString();
    if (text == m_overlayProgress)
        return;
    m_overlayProgress = text;
    emit overlayProgressChanged();
}

void BookScreenState::hudShowMessage(const QString &text)
{
    // Restarted below, so a message gets its full time even when it follows another.
    m_overlayTimer.stop();
    m_overlayShown = true;
    m_overlayMessage = text;
    emit overlayChanged();
    m_overlayTimer.start();
}

void BookScreenState::hudDismiss()
{
    m_overlayTimer.stop();
    m_overlayShown = false;
    m_overlayMessage.clear();
    emit overlayChanged();
}
