/*
 * Pages that fetch nothing: calls only update lists, counters and flags that a test can read, and
 * the test plays the page's part by emitting the signals. A FakeWebViews registers itself as the
 * instance for its lifetime, and create remembers each page it hands out. Since load emits
 * nothing, a test calls start, then finish or fail, to move a load along.
 */
#pragma once

#include "platform/web_view.h"

#include <QList>
#include <QUrl>

// Web pages for tests: each page records the addresses it was asked to
// load; a test tells it that loading finished or failed.
class FakeWebPage : public WebPage
{
    Q_OBJECT
public:
    explicit FakeWebPage(QQuickItem *parent) : WebPage(parent), m_item(new QQuickItem(parent))
    {
        m_item->setObjectName(QStringLiteral("fakeWebPage"));
    }
    void load(const QUrl &url) override
    {
        loaded.append(url);
        history.append(url);
        position = history.size() - 1;
    }
    bool canGoBack() const override { return position > 0; }
    bool canGoForward() const override { return position >= 0 && position < history.size() - 1; }
    void goBack() override { position = qMax(0, position - 1); }
    void goForward() override { position = qMin(int(history.size()) - 1, position + 1); }
    void reload() override { ++reloads; }
    void setJavaScriptEnabled(bool enabled) override { javaScript = enabled; }
    QQuickItem *item() const override { return m_item; }

    // With nothing loaded yet the index is -1, and value then gives an empty address instead of
    // failing.
    void start() { emit pageStarted(loaded.value(loaded.size() - 1)); }
    // A link followed inside the page: it starts, joins the history, finishes.
    void follow(const QUrl &url)
    {
        // Drops the forward entries first: with three entries and position 0, one stays, the new
        // address joins it and position becomes 1.
        history.resize(position + 1);
        history.append(url);
        position = history.size() - 1;
        emit pageStarted(url);
        emit pageFinished(url);
    }
    void finish() { emit pageFinished(loaded.value(loaded.size() - 1)); }
    void fail(const QString &error = QStringLiteral("net::ERR_FAILED"))
    {
        emit resourceFailed(loaded.value(loaded.size() - 1), error);
    }

    QList<QUrl> loaded;
    QList<QUrl> history;
    int position = -1;
    int reloads = 0;
    bool javaScript = false;

private:
    QQuickItem *m_item;
};

class FakeWebViews : public WebViews
{
public:
    FakeWebViews() { WebViews::setInstance(this); }
    ~FakeWebViews() override { WebViews::setInstance(nullptr); }
    WebPage *create(QQuickItem *parent) override
    {
        auto *page = new FakeWebPage(parent);
        pages.append(page);
        return page;
    }
    // An entry turns null once its page is deleted, but keeps its place.
    QList<QPointer<FakeWebPage>> pages;
};
