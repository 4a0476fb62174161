import QtQuick
import QtQuick.Controls

// A navigation stack. AppRoutes finds it by isNavigator and drives it
// through the functions below; rootPage is the first page.
StackView {
    id: navigator
    readonly property bool isNavigator: true
    property var rootPage

    function pushPage(source, properties, animated) { return navigator.push(source, properties, animated ? StackView.PushTransition : StackView.Immediate) }
    function replaceAll(source, properties) { return navigator.replace(null, source, properties, StackView.Immediate) }
    function popPage(page, animated) { return navigator.pop(navigator.get(page.StackView.index - 1), animated ? StackView.PopTransition : StackView.Immediate) }

    Component.onCompleted: if (rootPage) navigator.push(rootPage.source, rootPage.properties, StackView.Immediate)
}
