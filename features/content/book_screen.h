#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

// One book of the library: the title shown, the stem of its saved file and
// its place on the file host.
struct Book
{
    QString title;
    QString stem;
    int folder = 0; // the host's "/u/<folder>/uc" path
};

// The library's two fixed lists; the host and the file identifiers are
// settings (SUMAVEL_BOOKS_HOST, SUMAVEL_BOOK_FILE_IDS).
namespace BookCatalog {
const QList<Book> &english();
const QList<Book> &urdu();
const QList<Book> &of(const QString &language); // "English" or "Urdu"
// The download address of book index of a language; an invalid URL when
// the host or the book's identifier is not set.
QUrl url(const QString &language, int index);
} // namespace BookCatalog

// The state of the book library: the language segment, the list, the
// progress overlay with its messages, and the card of the saved book with
// Open and Share. A book is downloaded once into the documents folder.
class BookScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(int segment READ segment NOTIFY segmentUpdated)
    Q_PROPERTY(QString language READ language NOTIFY segmentUpdated)
    Q_PROPERTY(QStringList titles READ titles NOTIFY segmentUpdated)
    Q_PROPERTY(bool cardHidden READ cardHidden NOTIFY cardChanged)
    Q_PROPERTY(bool listEnabled READ listEnabled NOTIFY listEnabledChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY cardChanged)
    Q_PROPERTY(QString savedFilePath READ savedFilePath NOTIFY cardChanged)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayMessage READ overlayMessage NOTIFY overlayChanged)
    // The share of the book received so far, "0%" to "100%" under the
    // activity indicator; empty while the size is unknown.
    Q_PROPERTY(QString overlayProgress READ overlayProgress NOTIFY overlayProgressChanged)

public:
    static constexpr std::chrono::milliseconds kMessageDuration{1000};

    explicit BookScreenState(QObject *parent = nullptr);
    ~BookScreenState() override;

    int segment() const { return m_segment; }
    QString language() const { return m_language; }
    QStringList titles() const;
    bool cardHidden() const { return m_cardHidden; }
    bool listEnabled() const { return m_listEnabled; }
    QString selectedTitle() const { return m_selectedTitle; }
    QString savedFilePath() const { return m_savedFilePath; }
    bool overlayShown() const { return m_overlayShown; }
    QString overlayMessage() const { return m_overlayMessage; }
    QString overlayProgress() const { return m_overlayProgress; }
    bool overlayTimerActive() const { return m_overlayTimer.isActive(); }

    // The longest wait for a book's answer (60 s unless a test sets another;
    // zero restores it).
    static void setDownloadLimit(std::chrono::milliseconds limit);
    // The saved file of the chosen book when it is still there; else empty,
    // with a console line.
    QString savedFile() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void segmentChanged(int index);
    Q_INVOKABLE void didSelectRow(int index);
    Q_INVOKABLE void btnOpenClick();
    // The Share button (its rectangle on screen places the share sheet).
    Q_INVOKABLE void btnShare(QQuickItem *button);
    Q_INVOKABLE void btnDownloadClose();

signals:
    void screenChanged();
    void segmentUpdated();
    void cardChanged();
    void listEnabledChanged();
    void overlayChanged();
    void overlayProgressChanged();
    // A download finished, one way or another (for tests).
    void fetchEnded();

private:
    QCoro::Task<void> savePdf(QUrl url, QString stem);
    void showSavedPdf();
    void showNoInternet();
    void hudShow();
    void hudShowMessage(const QString &text);
    void hudDismiss();
    void setProgress(qint64 received, qint64 total);
    void setListEnabled(bool enabled);
    void showCard(const QString &path);
    void hideCard();
    void fail(const QString &message);
    QVariantMap eventParameters() const;

    QPointer<QQuickItem> m_screen;
    int m_segment = 0;
    QString m_language = QStringLiteral("English");
    bool m_cardHidden = true;
    bool m_listEnabled = true;
    int m_selectedIndex = 0;
    QString m_fileStem;
    QString m_selectedTitle;
    QString m_savedFilePath;
    bool m_overlayShown = false;
    QString m_overlayMessage;
    QString m_overlayProgress;
    QTimer m_overlayTimer;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
