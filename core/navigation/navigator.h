#pragma once

#include "screen_result.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQmlComponent;


// Navigation of the UI kit: pages on StackViews and presentations, sheets and
// alerts on an overlay layer above everything. QML keeps the StackViews and
// the transitions; this class decides where a page goes, how it is shown and
// closed, and ties each opened page to its pending result (a ScreenResult
// that completes with the value the page was closed with).
//
// Set up by the root page, once:
//   rootStack: the application's root StackView; it holds the home shell,
//       and pages pushed "over the tabs" go on it.
//   overlay: the Item that presented pages, sheets and alerts are placed in;
//       defaults to the root stack's parent, and without a root stack to the
//       top item of the calling item's scene.
//
// A `screen` is a Component or the URL of a QML file; `properties` are set on
// the page when it is created.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *rootStack READ rootStack WRITE setRootStack NOTIFY rootStackChanged)
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // Presentation styles of PresentedScreen.
    Q_PROPERTY(int slideUp READ slideUpStyle CONSTANT)
    Q_PROPERTY(int fullScreen READ fullScreenStyle CONSTANT)
    Q_PROPERTY(int pageSheet READ pageSheetStyle CONSTANT)

public:
    enum Style { SlideUp = 0, FullScreen = 1, PageSheet = 2 };

    static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    QQuickItem *rootStack() const { return m_rootStack; }
    void setRootStack(QQuickItem *stack);
    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    static int slideUpStyle() { return SlideUp; }
    static int fullScreenStyle() { return FullScreen; }
    static int pageSheetStyle() { return PageSheet; }

    // The nearest StackView holding an item (the item itself included), or null.
    Q_INVOKABLE QQuickItem *nearestStack(QQuickItem *item) const;
    // The nearest StackView of an item, else the root stack.
    Q_INVOKABLE QQuickItem *stackOf(QQuickItem *item) const;
    // Whether a presentation around the item already keeps clear of the
    // screen's top inset (a page sheet), so that pages lay out without it.
    Q_INVOKABLE bool topInsetConsumed(QQuickItem *item) const;
    // Where presentations, sheets and alerts of the item are placed.
    Q_INVOKABLE QQuickItem *overlayFor(QQuickItem *item) const;

    // A route: {screen, animated, operation}; animated slides in from the
    // trailing edge, otherwise the page appears and goes at once.
    Q_INVOKABLE QJSValue screenRoute(const QJSValue &screen, bool animated = false) const;
    Q_INVOKABLE ScreenResult *pushRoute(QQuickItem *stack, const QJSValue &route,
                                        const QJSValue &properties = QJSValue());
    // Pushes on stackOf(item).
    Q_INVOKABLE ScreenResult *pushScreen(QQuickItem *item, const QJSValue &screen, bool animated = false,
                                         const QJSValue &properties = QJSValue());
    // Pushes on the root stack.
    Q_INVOKABLE ScreenResult *pushOnRoot(const QJSValue &screen, bool animated = false,
                                         const QJSValue &properties = QJSValue());
    // Shows the screen in a PresentedScreen on the overlay; `options` are the
    // presentation's own properties (style, animated, crossDissolve, transparent).
    Q_INVOKABLE ScreenResult *present(QQuickItem *item, const QJSValue &screen,
                                      const QJSValue &properties = QJSValue(),
                                      const QJSValue &options = QJSValue());
    // Slides up from the bottom over everything; the pages below stay drawn.
    Q_INVOKABLE ScreenResult *presentScreen(QQuickItem *item, const QJSValue &screen,
                                            const QJSValue &properties = QJSValue());
    // Full screen: options {animated: true, crossDissolve: false}.
    Q_INVOKABLE ScreenResult *presentFullScreen(QQuickItem *item, const QJSValue &screen,
                                                const QJSValue &options = QJSValue(),
                                                const QJSValue &properties = QJSValue());
    // A page sheet below the top inset: options {transparent: false}.
    Q_INVOKABLE ScreenResult *presentPageSheet(QQuickItem *item, const QJSValue &screen,
                                               const QJSValue &options = QJSValue(),
                                               const QJSValue &properties = QJSValue());
    // An action sheet of [[label, action], ...] or [{label, action}, ...];
    // options {title, cancel}. Completes when the sheet has closed.
    Q_INVOKABLE ScreenResult *showActionSheet(QQuickItem *item, const QJSValue &actions,
                                              const QJSValue &options = QJSValue());
    // A one-button alert; completes when it has closed.
    Q_INVOKABLE ScreenResult *showSimpleAlert(QQuickItem *item, const QJSValue &buttonText,
                                              const QJSValue &message = QJSValue(),
                                              const QJSValue &title = QJSValue(),
                                              const QJSValue &onTap = QJSValue());
    // The tint of a sheet's close image: dark grey when the image is a
    // template, else none (undefined).
    Q_INVOKABLE QVariant tintIfTemplate() const;

    // Whether the page of the item can be closed by a pop.
    Q_INVOKABLE bool canGoBack(QQuickItem *item) const;
    // ... and was pushed with a transition (the pages the edge swipe closes).
    Q_INVOKABLE bool canSwipeBack(QQuickItem *item) const;
    // Closes the page that holds the item: pops it (with the pages above it),
    // or dismisses its presentation. The page's result completes with value.
    Q_INVOKABLE void closeScreen(QQuickItem *item, const QVariant &value = QVariant());

    // The keyboard's Back (Escape, Alt+Left, Backspace): closes the top
    // layer of the overlay (through its keyBack()), else goes back from the
    // page on top of the innermost shown stack as its back button would.
    // False when there is nothing to go back from.
    Q_INVOKABLE bool goBack();
    // Back from one page (the top of its stack), as goBack() does.
    Q_INVOKABLE bool goBackFrom(QQuickItem *page);
    // The keyboard's Return on a dialog: runs keyAccept() of the top layer
    // of the overlay. False when no layer takes it.
    Q_INVOKABLE bool confirm();
    // The top layer that holds the user until it is answered or closed (a
    // presented page, a sheet, an alert: a layer with a way back), or null.
    // What it covers is out of reach.
    QQuickItem *modalLayer() const;

    // For C++ callers (the route registry): a page given by the URL of its
    // QML file and its properties.
    ScreenResult *pushPage(QQuickItem *context, const QUrl &source, const QVariantMap &properties,
                           bool animated);
    ScreenResult *pushPageOnRoot(const QUrl &source, const QVariantMap &properties, bool animated);
    // Replaces the top page of the root stack (which goes as if popped: its
    // result completes) without a transition.
    ScreenResult *replaceTopOfRoot(const QUrl &source, const QVariantMap &properties);
    ScreenResult *presentPage(QQuickItem *context, const QUrl &source, const QVariantMap &properties);

    // A page of the root stack given by its QML file and properties.
    struct Page
    {
        QUrl source;
        QVariantMap properties;
    };
    // Shows what a hand-over asks for (a later launch's route, a
    // notification tap, a quick action) above the root page, without a
    // transition; `pages` run from the bottom to the page asked for (a
    // reader over its chapter list). Hand-overs never pile up:
    //  - when a page of the asked-for file is on the root stack, the stack
    //    goes back to it (the pages above it close as if popped) and it is
    //    shown anew in its place with the properties;
    //  - otherwise the pages an earlier hand-over opened, with those above
    //    them, give way to the new ones;
    //  - otherwise the pages are pushed.
    // A page that says `canLeave: false` is never closed for a hand-over:
    // the new pages go on top of it then. Returns the result of the page
    // asked for.
    ScreenResult *showHandedOver(const QList<Page> &pages);

    static bool isStack(const QObject *item);

signals:
    void rootStackChanged();
    void overlayChanged();

private:
    Navigator() = default;
    // The child of stack that holds item (the page), or null.
    static QQuickItem *pageOf(QQuickItem *item, QQuickItem *stack);
    // The overlay's shown layers, the top one last.
    QList<QQuickItem *> shownLayers() const;
    // Creates one of the UI kit's QML files (core/ui/<file>) on the overlay of item.
    QObject *showOnOverlay(QQuickItem *item, const QString &file, const QJSValue &properties);
    ScreenResult *push(QQuickItem *stack, const QJSValue &screen, bool animated, const QJSValue &properties);
    // A page made by the stack's push or replace: its result, and its memory released when it goes.
    ScreenResult *adopt(const QJSValue &page, bool animated);
    QQmlComponent *component(QQmlEngine *engine, const QString &file);
    QJSEngine *engineOf(QQuickItem *item) const;

    QPointer<QQuickItem> m_rootStack;
    QPointer<QQuickItem> m_overlay;
    // The pages the hand-overs opened (gone ones read as null).
    QList<QPointer<QQuickItem>> m_handedOver;
};
