pragma Singleton
import QtQuick
import Sumavel

// Sheets and alerts, all placed above everything (Navigator.overlay), each
// returning a ScreenResult that completes when it has closed. The Navigator
// (C++) shows them:
//   presentFullScreen(item, page, {animated: true, crossDissolve: false}, properties)
//       -> completes with the value the page closes with (Navigator.closeScreen)
//   presentPageSheet(item, page, {transparent: false}, properties)
//       -> completes with the value the page closes with
//   showActionSheet(item, [[label, action], ...] or [{label, action}, ...],
//                   {title, message, cancel})  -> completes when the sheet has closed
//   showSimpleAlert(item, buttonText, message, title, onTap)
//       -> completes when the alert has closed
//   borderThemeColor(color): the colour at alpha 0.15
//   tintIfTemplate(): 0xFF404040 when the "cross" image is a template, else undefined
QtObject {
    function presentFullScreen(item, page, options, properties) { return Navigator.presentFullScreen(item, page, options, properties) }
    function presentPageSheet(item, page, options, properties) { return Navigator.presentPageSheet(item, page, options, properties) }
    function showActionSheet(item, actions, options) { return Navigator.showActionSheet(item, actions, options) }
    function showSimpleAlert(item, buttonText, message, title, onTap) { return Navigator.showSimpleAlert(item, buttonText, message, title, onTap) }
    function borderThemeColor(color) { return AppColors.borderThemeColor(color) }
    function tintIfTemplate() { return Navigator.tintIfTemplate() }
}
