pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The confirmation before a script is saved over one of the same name: "OkConnectButton"
// replaces, "CancelConnectButton" keeps the add-script panel open to rename.
ModalCard {
    id: root
    objectName: "ReplacePanel"
    required property Library library
    visible: library.replaceAsked
    cancelButton: cancel

    Text {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Replace the script?")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("This category already has a script of this name. Its text and details are replaced; its run counts stay.")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    RowLayout {
        width: parent.width
        AppButton {
            objectName: "OkConnectButton"
            Layout.fillWidth: true
            text: qsTr("Replace")
            accent: root.accent
            onClicked: root.library.replaceScriptToDB(null)
        }
        AppButton {
            id: cancel
            objectName: "CancelConnectButton"
            text: qsTr("Cancel")
            link: true
            accent: root.accent
            onClicked: root.library.closeReplacePanel(null)
        }
    }
}
