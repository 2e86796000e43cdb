pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorin

// Another player's public script before it runs: its name, owner, language, size and code,
// what the code reaches outside Maya, and why it did not run when it changed in between.
// "ScriptPreviewRunButton" runs exactly the code shown; "ScriptPreviewCancelButton" runs
// nothing; "ScriptPreviewTrustToggle" runs the owner's scripts without asking from now on.
ModalCard {
    id: root
    objectName: "ScriptPreviewPanel"
    required property ScriptPreview preview
    visible: preview.open
    cancelButton: cancel
    accent: "#d9822b"

    Text {
        objectName: "ScriptPreviewTitle"
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Run %1's script?").arg(root.preview.owner)
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Text {
        objectName: "ScriptPreviewName"
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WrapAnywhere
        text: root.preview.name
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        font.bold: true
        color: Style.ink
    }
    Text {
        objectName: "ScriptPreviewFacts"
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("%1 · %2 · by %3 (%4)").arg(root.preview.language).arg(root.preview.size)
                  .arg(root.preview.owner).arg(root.preview.ownerId)
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        color: Style.inkSoft
    }
    Text {
        objectName: "ScriptPreviewChangedText"
        textFormat: Text.PlainText
        visible: root.preview.changedSinceRun
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("This script changed since you last ran it.")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        font.bold: true
        color: Style.danger
    }
    Column {
        objectName: "ScriptPreviewWarnings"
        visible: root.preview.warnings.length > 0
        width: parent.width
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("This code reaches outside Maya (a hint, not a guarantee):")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            color: Style.danger
        }
        Repeater {
            model: root.preview.warnings
            delegate: Text {
                required property string modelData
                textFormat: Text.PlainText
                width: parent ? parent.width : 0
                text: "⚠ " + modelData
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall + 1
                font.bold: true
                color: Style.danger
            }
        }
    }
    ScrollView {
        width: parent.width
        height: 180
        TextArea {
            objectName: "ScriptPreviewCode"
            textFormat: TextEdit.PlainText
            text: root.preview.code
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            font.family: "DejaVu Sans Mono"
            font.pixelSize: Style.fontSmall
            color: Style.ink
            Accessible.name: qsTr("The script's code")
            background: Rectangle { radius: 12; color: "#ffffff"; border.color: Style.surfaceLine }
        }
    }
    Text {
        objectName: "ScriptPreviewMessage"
        textFormat: Text.PlainText
        visible: text !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        text: root.preview.message
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        color: Style.danger
    }
    AppToggle {
        objectName: "ScriptPreviewTrustToggle"
        width: parent.width
        text: qsTr("Always run %1's scripts without asking").arg(root.preview.owner)
        Accessible.name: text
        checked: root.preview.trustOwner
        onToggled: root.preview.trustOwner = checked
    }
    RowLayout {
        width: parent.width
        AppButton {
            objectName: "ScriptPreviewRunButton"
            Layout.fillWidth: true
            text: root.preview.checking ? qsTr("Checking…") : qsTr("Run this code")
            Accessible.name: text
            enabled: !root.preview.checking
            accent: root.accent
            onClicked: root.preview.run()
        }
        AppButton {
            id: cancel
            objectName: "ScriptPreviewCancelButton"
            text: qsTr("Cancel")
            Accessible.name: text
            link: true
            accent: root.accent
            onClicked: root.preview.cancel()
        }
    }
}
