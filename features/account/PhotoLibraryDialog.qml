import QtQuick
import QtQuick.Dialogs
import Sumavel

// The file dialog a profile photo is chosen in. A file of its own, loaded
// only when the user asks for it: the dialogs' module and the style its
// non-native dialog is drawn in are not loaded with the profile editor.
FileDialog {
    objectName: "photoLibraryDialog"
    title: L10n.tr("Choose from Library")
    nameFilters: ["Images (*.jpg *.jpeg *.png *.heic *.webp *.bmp *.gif)"]
}
