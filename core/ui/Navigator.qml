pragma Singleton
import QtQuick
import QtQuick.Controls
import Sumavel

// Navigation of the UI kit, on StackViews and an overlay layer.
//
// Set up (by the root page, once):
//   Navigator.rootStack: the application's root StackView; it holds the
//       home shell, and pages pushed "over the tabs" go on it.
//   Navigator.overlay: the Item that presented pages, sheets and alerts are
//       placed in, above everything; defaults to the root stack's parent, and
//       without a root stack to the top item of the calling item's scene.
//
// A `screen` is a Component or a URL of a QML file; `properties` are set on
// the page when it is created. Each opening call returns a ScreenResult that
// completes when the page is closed, with the value given to closeScreen():
//   Navigator.pushScreen(item, comp).then(value => ...)
//
//   nearestStack(item)       the nearest StackView holding an item, or null
//   stackOf(item)            the nearest StackView of an item, else rootStack
//   screenRoute(screen, animated)   a route: {screen, operation}; animated
//                            slides in from the trailing edge, otherwise the
//                            page appears and goes at once
//   pushRoute(stack, route, properties)
//   pushScreen(item, screen, animated = false, properties)   on stackOf(item)
//   pushOnRoot(screen, animated = false, properties)          on rootStack
//   presentScreen(item, screen, properties)   slides up from the bottom over
//                            everything; the pages below stay drawn
//   present(item, screen, properties, options)   the presentation under
//                            presentScreen and the sheets (options: style,
//                            animated, crossDissolve, transparent)
//   overlayFor(item)         where presentations of the item are placed
//   canGoBack(item)          whether the page of the item can be closed by a pop
//   canSwipeBack(item)       ... and was pushed with a transition (edge swipe)
//   closeScreen(item, value) closes the page that holds the item: pops it,
//                            or dismisses its presentation
//   topInsetConsumed(item)   whether the item is inside a page sheet, which
//                            already keeps clear of the top inset
QtObject {
    id: nav

    property Item rootStack: null
    property Item overlay: null

    // Presentation styles of PresentedScreen.
    readonly property int slideUp: 0
    readonly property int fullScreen: 1
    readonly property int pageSheet: 2

    function isStack(item) {
        return item !== null && item !== undefined && item.depth !== undefined
                && typeof item.push === "function" && typeof item.pop === "function"
    }

    function nearestStack(item) {
        for (let p = item; p; p = p.parent) {
            if (isStack(p))
                return p
        }
        return null
    }

    function stackOf(item) {
        return nearestStack(item) || rootStack
    }

    // The child of `stack` that holds `item` (the page), or null.
    function pageOf(item, stack) {
        for (let p = item; p; p = p.parent) {
            if (p.parent === stack)
                return p
        }
        return null
    }

    // Whether a presentation around the item already keeps clear of the
    // screen's top inset (a page sheet), so that pages lay out without it.
    function topInsetConsumed(item) {
        for (let p = item; p; p = p.parent) {
            if (p.consumesTopInset === true)
                return true
        }
        return false
    }

    function overlayFor(item) {
        if (overlay)
            return overlay
        if (rootStack && rootStack.parent)
            return rootStack.parent
        let top = item
        while (top && top.parent)
            top = top.parent
        return top
    }

    function screenRoute(screen, animated) {
        return { screen: screen, animated: animated === true,
                 operation: animated === true ? StackView.PushTransition : StackView.Immediate }
    }

    function pushRoute(stack, route, properties) {
        if (!stack) {
            console.warn("Navigator: no navigator to push on")
            return null
        }
        const page = stack.push(route.screen, properties || {}, route.operation)
        if (!page) {
            console.warn("Navigator: the page could not be created")
            return null
        }
        ScreenResults.setAnimated(page, route.animated)
        return ScreenResults.track(page)
    }

    function pushScreen(item, screen, animated, properties) {
        return pushRoute(stackOf(item), screenRoute(screen, animated), properties)
    }

    function pushOnRoot(screen, animated, properties) {
        return pushRoute(rootStack, screenRoute(screen, animated), properties)
    }

    // Shows `screen` in a PresentedScreen on the overlay; `options` are the
    // presentation's own properties (style, animated, crossDissolve, transparent).
    function present(item, screen, properties, options) {
        const host = overlayFor(item)
        if (!host) {
            console.warn("Navigator: nowhere to present")
            return null
        }
        const component = Qt.createComponent("PresentedScreen.qml")
        const opts = Object.assign({ screen: screen, screenProperties: properties || {} }, options || {})
        const presentation = component.createObject(host, opts)
        if (!presentation || !presentation.page) {
            console.warn("Navigator: the presented page could not be created")
            if (presentation)
                presentation.destroy()
            return null
        }
        return ScreenResults.track(presentation.page)
    }

    function presentScreen(item, screen, properties) {
        return present(item, screen, properties, { style: slideUp })
    }

    function canGoBack(item) {
        const stack = nearestStack(item)
        return stack !== null && stack.depth > 1
    }

    // Whether the page of the item was pushed with a transition and can go
    // back (the pages the edge swipe closes).
    function canSwipeBack(item) {
        const stack = nearestStack(item)
        if (!stack || stack.depth <= 1)
            return false
        return ScreenResults.animated(pageOf(item, stack))
    }

    function closeScreen(item, value) {
        const stack = stackOf(item)
        if (!stack)
            return
        const page = pageOf(item, stack) || stack.currentItem
        if (page)
            ScreenResults.setValue(page, value)
        if (stack.presentation && stack.depth <= 1) {
            stack.presentation.dismiss()
            return
        }
        if (stack.depth <= 1)
            return
        const animated = ScreenResults.animated(stack.currentItem)
        if (page && page !== stack.currentItem) {
            // A page below the top: remove it together with those above it.
            const index = page.StackView.index
            stack.pop(stack.get(index - 1), animated ? StackView.PopTransition : StackView.Immediate)
            return
        }
        stack.pop(animated ? StackView.PopTransition : StackView.Immediate)
    }
}
