pragma Singleton
import QtQuick
import Sumavel

// Sheets and alerts, all placed above everything (Navigator.overlay), each
// returning a ScreenResult that completes when it has closed:
//   presentFullScreen(item, page, {animated: true, crossDissolve: false}, properties)
//       -> completes with the value the page closes with (Navigator.closeScreen)
//   presentPageSheet(item, page, {transparent: false}, properties)
//       -> completes with the value the page closes with
//   showActionSheet(item, [[label, action], ...] or [{label, action}, ...],
//                   {title, cancel})  -> completes when the sheet has closed
//   showSimpleAlert(item, buttonText, message, title, onTap)
//       -> completes when the alert has closed
//   borderThemeColor(color): the colour at alpha 0.15
//   tintIfTemplate(): 0xFF404040 when the "cross" image is a template, else undefined
QtObject {
    function presentFullScreen(item, page, options, properties) {
        const o = options || {}
        return Navigator.present(item, page, properties, {
            style: Navigator.fullScreen,
            animated: o.animated !== false,
            crossDissolve: o.crossDissolve === true
        })
    }

    function presentPageSheet(item, page, options, properties) {
        const o = options || {}
        return Navigator.present(item, page, properties, {
            style: Navigator.pageSheet,
            transparent: o.transparent === true
        })
    }

    function entriesOf(actions) {
        const entries = []
        for (const a of (actions || [])) {
            if (Array.isArray(a))
                entries.push({ label: String(a[0]), action: a[1] })
            else if (a)
                entries.push({ label: String(a.label), action: a.action })
        }
        return entries
    }

    function show(item, file, properties) {
        const host = Navigator.overlayFor(item)
        const component = Qt.createComponent(file)
        const shown = host ? component.createObject(host, properties) : null
        if (!shown) {
            console.warn("Sheets: cannot show", file, component.errorString())
            return null
        }
        return ScreenResults.track(shown)
    }

    function showActionSheet(item, actions, options) {
        const o = options || {}
        const properties = { entries: entriesOf(actions), title: o.title ? String(o.title) : "" }
        if (o.cancel !== undefined && o.cancel !== null)
            properties.cancelLabel = String(o.cancel)
        return show(item, "ActionSheet.qml", properties)
    }

    function showSimpleAlert(item, buttonText, message, title, onTap) {
        return show(item, "SimpleAlert.qml", {
            buttonText: buttonText, message: message, title: title,
            tapAction: onTap === undefined ? null : onTap
        })
    }

    function borderThemeColor(color) {
        return AppColors.borderThemeColor(color)
    }

    function tintIfTemplate() {
        return ImageCatalog.isTemplate("cross") ? "#FF404040" : undefined
    }
}
