pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Template of the add-script panel: a script Maya sent, offered for the library. The Maya
// channel fills "nameText", "descriptionText", "LanguageValue", "SoftwareValue",
// "IconByteLabel", the hidden "ScriptValue" and the picture "ScriptIcon", lists the
// categories in "Dropdown" and binds "OkScriptButton" and "CancelScriptButton". Storing reads
// the same fields plus "websiteText", "scriptVideoText" and "ScriptPublicToggle". The library
// opens the same panel with `editing` on for a script typed, imported or edited in the app:
// then the code ("ScriptCodeText") and the language ("LanguageChoice") can be changed, and
// "ScriptValue" and "LanguageValue" follow them.
ModalCard {
    id: root
    objectName: "AddScriptPanel"
    title: "Script from Maya"
    property bool editing: false
    cancelButton: cancelScript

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
                source: "images/script.svg"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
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
                    text: root.editing ? languageChoice.currentText : ""
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    font.bold: true
                    color: Style.inkSoft
                }
                Text {
                    text: "·"
                    color: Style.inkSoft
                }
                Text {
                    objectName: "SoftwareValue"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
            }
        }
    }
    AppField {
        objectName: "nameText"
        width: parent.width
        placeholderText: "Name"
        onTextChanged: errorText.visible = false
    }
    AppField {
        objectName: "descriptionText"
        width: parent.width
        placeholderText: "Description"
    }
    RowLayout {
        visible: root.editing
        width: parent.width
        spacing: Style.spacing
        Text {
            text: "Language"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.inkSoft
        }
        ComboBox {
            id: languageChoice
            objectName: "LanguageChoice"
            Layout.fillWidth: true
            implicitHeight: Style.controlHeight
            model: ["python", "mel"]
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
        }
    }
    ScrollView {
        visible: root.editing
        width: parent.width
        height: 150
        TextArea {
            id: codeText
            objectName: "ScriptCodeText"
            placeholderText: "The script's code"
            onTextChanged: errorText.visible = false
            font.family: "DejaVu Sans Mono"
            font.pixelSize: Style.fontSmall
            color: Style.ink
            selectByMouse: true
            background: Rectangle { radius: 12; color: "#ffffff"; border.color: Style.surfaceLine }
        }
    }
    Text {
        id: errorText
        objectName: "ScriptErrorText"
        visible: false
        width: parent.width
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        color: Style.danger
    }
    ComboBox {
        objectName: "Dropdown"
        width: parent.width
        implicitHeight: Style.controlHeight
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        displayText: currentIndex < 0 ? "No category yet" : currentText
    }
    AppField {
        objectName: "websiteText"
        visible: !root.editing  // the details panel edits the links later
        width: parent.width
        placeholderText: "Web page (optional)"
    }
    AppField {
        objectName: "scriptVideoText"
        visible: !root.editing  // the details panel edits the links later
        width: parent.width
        placeholderText: "Video link (optional)"
    }
    AppToggle {
        objectName: "ScriptPublicToggle"
        text: "Public: other players may run it"
    }
    Text {
        objectName: "ScriptValue"
        visible: false
        text: root.editing ? codeText.text : ""
    }
    Text {
        objectName: "IconByteLabel"
        visible: false
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            id: cancelScript
            objectName: "CancelScriptButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: "Cancel"
        }
        AppButton {
            objectName: "OkScriptButton"
            Layout.fillWidth: true
            accent: root.accent
            text: "Add to library"
        }
    }
}
