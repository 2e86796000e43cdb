pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The add-script panel: a script on its way into the library. Given a `draft` (the library's
// ScriptDraft: a script from Maya, one typed or imported in the app, or an own script's code
// being edited), every field shows the draft and writes back what is typed, and OK and Cancel
// go to the library ("OkScriptButton", "CancelScriptButton"). The hidden "ScriptValue" and
// "IconByteLabel" hold the draft's code and icon text. With `editing` on the code
// ("ScriptCodeText") and the language ("LanguageChoice") can be changed, and "ScriptValue"
// and "LanguageValue" follow them. Run ("RunDraftButton") tries the code in Maya as it
// stands, unsaved and uncounted.
ModalCard {
    id: root
    objectName: "AddScriptPanel"
    property ScriptDraft draft: null
    property Library library: null
    title: draft ? draft.title : qsTr("Script from Maya")
    property bool editing: draft ? draft.editing : false
    cancelButton: cancelScript
    // A new draft is typed into from its name on.
    onDraftChanged: if (draft) nameField.forceActiveFocus()
    Component.onCompleted: if (draft) nameField.forceActiveFocus()  // made for its first draft

    RowLayout {
        width: parent.width
        spacing: Style.spacing
        Rectangle {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            radius: 12
            color: "#ecebe5"
            Image {
                objectName: "ScriptIcon"
                anchors.fill: parent
                anchors.margins: 6
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(128, 128)
                source: root.draft && root.draft.iconUrl.toString() !== "" ? root.draft.iconUrl : "images/script.svg"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: root.title
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
            RowLayout {
                spacing: 6
                Text {
                    objectName: "LanguageValue"
                    textFormat: Text.PlainText
                    text: root.editing ? languageChoice.currentText : (root.draft ? root.draft.language : "")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    font.bold: true
                    color: Style.inkSoft
                }
                Text {
                    textFormat: Text.PlainText
                    text: "·"
                    color: Style.inkSoft
                }
                Text {
                    objectName: "SoftwareValue"
                    textFormat: Text.PlainText
                    text: root.draft ? root.draft.software : ""
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
            }
        }
    }
    // A field's edit clears the draft's error.
    function edited() {
        if (root.draft) root.draft.error = ""
    }
    AppField {
        id: nameField
        objectName: "nameText"
        width: parent.width
        placeholderText: qsTr("Name")
        text: root.draft ? root.draft.name : ""
        onTextChanged: {
            if (root.draft && root.draft.name !== text) root.draft.name = text
            root.edited()
        }
    }
    AppField {
        objectName: "descriptionText"
        width: parent.width
        placeholderText: qsTr("Description")
        text: root.draft ? root.draft.description : ""
        onTextChanged: if (root.draft && root.draft.description !== text) root.draft.description = text
    }
    RowLayout {
        visible: root.editing
        width: parent.width
        spacing: Style.spacing
        Text {
            textFormat: Text.PlainText
            text: qsTr("Language")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.inkSoft
        }
        AppComboBox {
            id: languageChoice
            objectName: "LanguageChoice"
            Layout.fillWidth: true
            implicitHeight: Style.controlHeight
            model: ["python", "mel"]
            currentIndex: root.draft && root.draft.language === "mel" ? 1 : 0
            onCurrentTextChanged: if (root.draft && currentText !== "" && root.draft.language !== currentText) root.draft.language = currentText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
        }
    }
    // The code, in a monospace font with its line numbers; read-only for a script from Maya.
    // In Python, Tab indents with four spaces.
    Rectangle {
        width: parent.width
        height: 160
        radius: 12
        color: "#ffffff"
        border.color: Style.surfaceLine
        clip: true
        ScrollView {
            id: codeScroll
            anchors.fill: parent
            anchors.margins: 1
            Row {
                width: codeScroll.availableWidth
                Column {
                    objectName: "ScriptCodeLineNumbers"
                    topPadding: codeText.topPadding
                    width: 34
                    Repeater {
                        model: codeText.lineCount
                        Text {
                            required property int index
                            width: 28
                            horizontalAlignment: Text.AlignRight
                            text: index + 1
                            textFormat: Text.PlainText
                            font: codeText.font
                            color: Style.inkSoft
                            opacity: 0.7
                        }
                    }
                }
                TextArea {
                    id: codeText
                    objectName: "ScriptCodeText"
                    width: parent.width - 34
                    readOnly: !root.editing
                    placeholderText: qsTr("The script's code")
                    Accessible.name: qsTr("Code")
                    text: root.draft ? root.draft.command : ""
                    textFormat: TextEdit.PlainText
                    onTextChanged: {
                        if (root.editing && root.draft && root.draft.command !== text) root.draft.command = text
                        root.edited()
                    }
                    Keys.onTabPressed: (event) => {
                        if (readOnly || languageChoice.currentText !== "python") { event.accepted = false; return }
                        insert(cursorPosition, "    ")
                        event.accepted = true
                    }
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: Style.fontSmall
                    wrapMode: TextEdit.NoWrap
                    color: Style.ink
                    selectByMouse: true
                    background: null
                }
            }
        }
    }
    Text {
        objectName: "ScriptErrorText"
        textFormat: Text.PlainText
        visible: root.draft ? root.draft.error !== "" : false
        text: root.draft ? root.draft.error : ""
        width: parent.width
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        color: Style.danger
    }
    AppComboBox {
        objectName: "Dropdown"
        model: root.draft ? root.draft.categories : []
        currentIndex: root.draft ? root.draft.categories.indexOf(root.draft.category) : -1
        enabled: !(root.draft && root.draft.categoryFixed)
        onActivated: (index) => { if (root.draft) root.draft.category = textAt(index) }
        width: parent.width
        implicitHeight: Style.controlHeight
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        displayText: currentIndex < 0 ? "No category yet" : currentText
    }
    AppField {
        objectName: "websiteText"
        visible: !root.editing  // the details panel edits the links later
        text: root.draft ? root.draft.website : ""
        onTextChanged: if (root.draft && root.draft.website !== text) root.draft.website = text
        width: parent.width
        placeholderText: qsTr("Web page (optional)")
    }
    AppField {
        objectName: "scriptVideoText"
        visible: !root.editing  // the details panel edits the links later
        text: root.draft ? root.draft.video : ""
        onTextChanged: if (root.draft && root.draft.video !== text) root.draft.video = text
        width: parent.width
        placeholderText: qsTr("Video link (optional)")
    }
    AppToggle {
        objectName: "ScriptPublicToggle"
        checked: root.draft ? root.draft.isPublic : false
        onCheckedChanged: if (root.draft && root.draft.isPublic !== checked) root.draft.isPublic = checked
        text: qsTr("Public: other players may run it")
    }
    Text {
        objectName: "ScriptValue"
        textFormat: Text.PlainText
        visible: false
        text: root.editing ? codeText.text : (root.draft ? root.draft.command : "")
    }
    Text {
        objectName: "IconByteLabel"
        textFormat: Text.PlainText
        visible: false
        text: root.draft ? root.draft.icon : ""
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            id: cancelScript
            objectName: "CancelScriptButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: qsTr("Cancel")
            onClicked: if (root.draft) root.library.cancelDraft()
        }
        // Tries the code in Maya as it stands, without saving it; the run is not counted.
        AppButton {
            objectName: "RunDraftButton"
            Layout.preferredWidth: 80
            accent: "#4f7fb8"
            text: qsTr("Run")
            Accessible.name: qsTr("Run in Maya without saving")
            enabled: root.draft ? root.draft.command !== "" : false
            onClicked: if (root.draft) root.library.runDraft()
        }
        AppButton {
            objectName: "OkScriptButton"
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            accent: root.accent
            text: root.draft ? root.draft.okText : qsTr("Add to library")
            enabled: root.draft ? root.draft.ready : true
            onClicked: if (root.draft) root.library.saveDraft()
        }
    }
}
