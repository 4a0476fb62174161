import QtQuick
import QtQuick.Controls
import Sumavel

// The zakat form: the nisab header card, six sections of amounts with
// custom items, and the summary below. AddZakatState holds every value
// and rule; fields report their edits and focus to it.
AppScaffold {
    id: page
    objectName: "addZakatScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(Window.width, Window.height))
    readonly property real rowHeight: pad ? 70 : 60
    readonly property bool arabic: L10n.currentCode === "ar"
    readonly property bool rightToLeftTitles: L10n.currentCode === "ar" || L10n.currentCode === "ur"

    AddZakatState {
        id: form
        screen: page
        args: page.routeArgs
        addItemContent: addItemDialog
    }

    Connections {
        target: form
        function onFocusCleared() { page.forceActiveFocus() }
    }

    title: L10n.tr("zakat_calculator")
    backgroundColor: AppColors.background
    onBack: Navigator.closeScreen(page)
    actions: [
        AppBarButton {
            objectName: "zakatSaveButton"
            name: "icon_True"
            label: L10n.tr("Save")
            size: 25
            color: "#FF0066CC"
            onPressed: form._btnSaveZakatClicked()
        }
    ]
    Component.onCompleted: form.start()

    // The amount field of a fixed or custom row: digits only, as wide as
    // its text.
    component ValueField: TextField {
        id: field
        property string fieldId
        width: Math.ceil(Math.max(contentWidth, metrics.advanceWidth)) + 4 + leftPadding + rightPadding
        leftPadding: 0
        rightPadding: 0
        font: AppFont.system(17)
        color: page.theme
        placeholderText: "00"
        placeholderTextColor: "#FF6E6E73"
        horizontalAlignment: page.arabic ? TextInput.AlignLeft : TextInput.AlignRight
        verticalAlignment: TextInput.AlignVCenter
        background: null
        inputMethodHints: Qt.ImhDigitsOnly
        validator: ZakatValueFormatter { previous: field.text }
        EnterKey.type: Qt.EnterKeyDone
        onTextEdited: form.edited(fieldId, text)
        onActiveFocusChanged: form._focusChanged(fieldId, activeFocus)
        onAccepted: page.forceActiveFocus()
        TextMetrics { id: metrics; font: field.font; text: field.text.length > 0 ? field.text : "00" }
    }

    // A line of the summary: its label wraps beside the value, and both
    // follow the reading direction.
    component SummaryLine: Item {
        property alias label: labelText.text
        property alias labelColor: labelText.color
        property alias valueName: valueText.objectName
        property alias value: valueText.text
        property alias valueFont: valueText.font
        width: parent.width
        Text {
            id: labelText
            anchors.left: parent.left
            anchors.leftMargin: 25
            anchors.right: valueText.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            font: AppFont.regular(16)
            color: "black"
        }
        Text {
            id: valueText
            anchors.right: parent.right
            anchors.rightMargin: 25
            anchors.verticalCenter: parent.verticalCenter
            color: page.theme
        }
    }

    Component {
        id: addItemDialog
        Column {
            objectName: "zakatAddItemContent"
            width: 270
            spacing: 0
            padding: 16
            Text {
                width: parent.width - 32
                text: L10n.tr("enter_name_and_value")
                font: AppFont.system(13)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 12 }
            TextArea {
                objectName: "zakatAddItemName"
                width: parent.width - 32
                padding: 7
                placeholderText: L10n.tr("enter_name")
                inputMethodHints: Qt.ImhNoPredictiveText
                wrapMode: TextEdit.Wrap
                font: AppFont.system(15)
                background: Rectangle { color: "white"; border.width: 0.5; border.color: "#FFC8C8CC" }
                Component.onCompleted: forceActiveFocus()
                onTextChanged: form.dialogName = text
            }
            Item { width: 1; height: 6 }
            TextField {
                id: dialogValue
                objectName: "zakatAddItemValue"
                width: parent.width - 32
                padding: 7
                placeholderText: L10n.tr("enter_value")
                inputMethodHints: Qt.ImhDigitsOnly
                font: AppFont.system(15)
                validator: ZakatValueFormatter { previous: dialogValue.text }
                background: Rectangle { color: "white"; border.width: 0.5; border.color: "#FFC8C8CC" }
                onTextChanged: form.dialogValue = text
            }
        }
    }

    ListView {
        id: list
        objectName: "zakatForm"
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: summary.top
        anchors.bottomMargin: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: form.rows
        cacheBuffer: 4000

        header: Item {
            width: list.width
            height: 270

            Rectangle {
                objectName: "zakatHeaderCard"
                x: 15
                y: 10
                width: parent.width - 30
                height: 250
                radius: 15
                color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                border.width: 1
                border.color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)

                Text {
                    objectName: "zakatThresholdTitle"
                    y: 15
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.tr("Zakat Threshold")
                    font: AppFont.semiBold(18)
                    color: page.theme
                }
                Text {
                    objectName: "zakatSelectNisab"
                    anchors.left: parent.left
                    anchors.leftMargin: 15
                    y: 56
                    text: L10n.tr("select_nisab_type")
                    font: AppFont.regular(12)
                    color: "#FF555555"
                }
                Rectangle {
                    id: nisabSwitch
                    objectName: "zakatNisabSwitch"
                    // Anchored, so that right to left mirrors the switch and the rates button.
                    anchors.left: parent.left
                    anchors.leftMargin: 15
                    y: 75
                    width: 118
                    height: 36
                    radius: 8
                    border.width: 1
                    border.color: page.theme
                    clip: true
                    Row {
                        anchors.fill: parent
                        anchors.margins: 1
                        Repeater {
                            model: [L10n.tr("gold"), L10n.tr("silver")]
                            Rectangle {
                                required property int index
                                required property string modelData
                                objectName: index === 0 ? "zakatNisabGold" : "zakatNisabSilver"
                                width: parent.width / 2
                                height: parent.height
                                radius: 7
                                color: form.nisabType === index ? page.theme : "white"
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData
                                    font: AppFont.regular(14)
                                    color: form.nisabType === index ? "white" : page.theme
                                }
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData
                                Accessible.onPressAction: form._headerBtnClicked(index)
                                MouseArea { anchors.fill: parent; onClicked: form._headerBtnClicked(index) }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "zakatCheckRates"
                    anchors.left: nisabSwitch.right
                    anchors.leftMargin: 20
                    anchors.right: parent.right
                    anchors.rightMargin: 15
                    y: 75
                    height: 36
                    radius: 8
                    color: page.theme
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        width: Math.min(implicitWidth, parent.width - 10)
                        Text {
                            width: Math.min(implicitWidth, parent.parent.width - 40)
                            text: L10n.tr("check_rates")
                            font: AppFont.regular(14)
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: 8
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppImage {
                            width: 16
                            height: 16
                            name: "icon_rate"
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("check_rates")
                    Accessible.onPressAction: form._btnCheckRatesClicked()
                    MouseArea { anchors.fill: parent; onClicked: form._btnCheckRatesClicked() }
                }
                Rectangle { y: 121; width: parent.width; height: 1; color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05) }
                Item {
                    x: 15
                    y: 132
                    width: parent.width - 30
                    height: 30
                    Text {
                        objectName: "zakatPriceLabel"
                        anchors.left: parent.left
                        anchors.right: priceField.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: (form.nisabType === 1 ? L10n.tr("silver") : L10n.tr("gold")) + " " + L10n.tr("price_per_gram")
                        font: AppFont.regular(14)
                        color: "black"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TextField {
                        id: priceField
                        objectName: "zakatPriceField"
                        Accessible.name: (form.nisabType === 1 ? L10n.tr("silver") : L10n.tr("gold")) + " " + L10n.tr("price_per_gram")
                        anchors.right: parent.right
                        width: 120
                        height: 30
                        padding: 0
                        text: form.priceText
                        font: AppFont.semiBold(16)
                        color: page.theme
                        horizontalAlignment: TextInput.AlignRight
                        verticalAlignment: TextInput.AlignVCenter
                        background: null
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: ZakatValueFormatter { previous: priceField.text }
                        onTextEdited: form.edited("h", text)
                        onActiveFocusChanged: form._focusChanged("h", activeFocus)
                        onAccepted: page.forceActiveFocus()
                    }
                }
                Rectangle { y: 172; width: parent.width; height: 1; color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05) }
                Item {
                    x: 15
                    y: 183
                    width: parent.width - 30
                    height: 30
                    Text {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr("Zakat Threshold")
                        font: AppFont.regular(14)
                        color: "black"
                    }
                    Text {
                        objectName: "zakatThreshold"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: form.thresholdText
                        font: AppFont.semiBold(16)
                        color: "black"
                        maximumLineCount: 1
                    }
                }
            }
        }

        delegate: Item {
            id: row
            required property string kind
            required property int section
            required property string labelKey
            required property string fieldId
            required property string nameFieldId
            required property string fieldText
            required property string nameText
            required property int cardPosition
            required property string swipeKey
            required property int customIndex
            required property real gapAbove
            width: ListView.view.width
            height: page.rowHeight + gapAbove

            Loader {
                y: row.gapAbove
                width: row.width
                height: page.rowHeight
                sourceComponent: row.kind === "title" ? titleRow : row.kind === "fixed" ? fixedRow : customRow
            }

            Component {
                id: titleRow
                Item {
                    objectName: "zakatSection_" + row.section
                    Text {
                        objectName: "zakatSectionTitle"
                        x: page.rightToLeftTitles ? 60 : 10
                        width: parent.width - 70
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft // mirrored right to left
                        text: form.sectionTitle(row.section)
                        font: AppFont.medium(18)
                        color: page.theme
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppImage {
                        objectName: "zakatAddRow_" + row.section
                        x: page.rightToLeftTitles ? 15 : parent.width - 60 - 45
                        y: 10
                        width: 45
                        height: 45
                        name: "icon_Add_round"
                        color: page.theme
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.tr("add_custom_item")
                        Accessible.onPressAction: form._btnAddRowClicked(row.section)
                        MouseArea { anchors.fill: parent; onClicked: form._btnAddRowClicked(row.section) }
                    }
                }
            }

            Component {
                id: fixedRow
                Item {
                    objectName: "zakatRow_" + row.fieldId
                    ZakatCardBackground {
                        anchors.fill: parent
                        position: row.cardPosition
                        fillColor: ToolsColors.lightTheme
                        strokeColor: ToolsColors.borderTheme
                    }
                    Text {
                        objectName: "zakatLabel"
                        x: 40
                        width: parent.width - 40 - 8 - amount.width - 40
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: L10n.tr(row.labelKey)
                        font: AppFont.regular(16)
                        color: "#FF3D3D3D"
                        elide: Text.ElideRight
                    }
                    ValueField {
                        id: amount
                        objectName: "zakatField_" + row.fieldId
                        Accessible.name: L10n.tr(row.labelKey)
                        fieldId: row.fieldId
                        x: parent.width - 40 - width
                        height: parent.height
                        text: row.fieldText
                    }
                }
            }

            Component {
                id: customRow
                SwipeToDelete {
                    objectName: row.swipeKey
                    label: L10n.tr("Delete")
                    deleteAction: () => form._deleteCustomRow(row.section, row.customIndex)
                    ZakatCardBackground {
                        anchors.fill: parent
                        position: row.cardPosition
                        fillColor: ToolsColors.lightTheme
                        strokeColor: ToolsColors.borderTheme
                    }
                    TextField {
                        objectName: "zakatField_" + row.nameFieldId
                        x: 40
                        width: 150
                        height: 30
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 0
                        text: row.nameText
                        maximumLength: 12
                        placeholderText: L10n.tr("enter_name")
                        font: AppFont.system(16)
                        color: "#FF3D3D3D"
                        horizontalAlignment: page.arabic ? TextInput.AlignRight : TextInput.AlignLeft
                        verticalAlignment: TextInput.AlignVCenter
                        background: null
                        onTextEdited: form.edited(row.nameFieldId, text)
                        onActiveFocusChanged: form._focusChanged(row.nameFieldId, activeFocus)
                        onAccepted: page.forceActiveFocus()
                    }
                    ValueField {
                        objectName: "zakatField_" + row.fieldId
                        Accessible.name: row.nameText.length > 0 ? row.nameText : L10n.tr("enter_name")
                        fieldId: row.fieldId
                        x: parent.width - 40 - width
                        y: 2
                        height: parent.height - 5
                        text: row.fieldText
                    }
                }
            }
        }

        footer: Item { width: 1; height: 1 }
    }

    Rectangle {
        id: summary
        objectName: "zakatSummary"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        // Above the done bar while a field is edited, so the result stays in sight.
        anchors.bottomMargin: 5 + ScreenInsets.bottom + (doneBar.visible ? doneBar.height : 0)
        height: 220
        radius: 15
        color: ToolsColors.lightTheme
        border.width: 1
        border.color: ToolsColors.borderTheme

        Column {
            anchors.fill: parent
            Item { width: 1; height: 19 }
            Text {
                width: parent.width
                height: 21
                horizontalAlignment: Text.AlignHCenter
                text: L10n.tr("Zakat_Calculation_Summary")
                font: AppFont.semiBold(18)
                color: page.theme
                elide: Text.ElideRight
            }
            // Each line: the label at the reading side, its value at the other.
            SummaryLine {
                height: 56
                label: L10n.tr("total_assets")
                valueName: "zakatTotal"
                value: form.totalText
                valueFont: AppFont.semiBold(16)
            }
            Rectangle { anchors.left: parent.left; anchors.leftMargin: 25; width: parent.width - 50; height: 1; color: ToolsColors.borderTheme }
            SummaryLine {
                height: 59
                label: L10n.tr("Zakat Rate")
                valueName: "zakatRate"
                value: "2.5 %"
                valueFont: AppFont.semiBold(16)
            }
            Rectangle { anchors.left: parent.left; anchors.leftMargin: 25; width: parent.width - 50; height: 2; color: page.theme }
            SummaryLine {
                height: 220 - 19 - 21 - 56 - 1 - 59 - 2
                label: L10n.tr("Total Zakat Payable")
                labelColor: page.theme
                valueName: "zakatPayable"
                value: form.payableText
                valueFont: AppFont.system(18, { weight: 800 })
            }
        }
    }

    ThemeToolbar {
        id: doneBar
        objectName: "zakatDoneBar"
        visible: form.toolbarShown
        keyboardAccessory: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom
        rightTitle: L10n.tr("done")
        onRightTapped: form._endEditing()
    }
}
