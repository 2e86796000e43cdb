pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The popup: a title, a message, OK and the way to the log.
ModalCard {
    id: root
    required property NoticeBoard notices
    required property Settings settings

    objectName: "PanelPopup"
    visible: root.notices.popupShown
    accent: settings.accent
    cancelButton: okButton

    Text {
        objectName: "PopupTitle"
        textFormat: Text.PlainText
        text: root.notices.popupTitle
        width: parent.width
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
        wrapMode: Text.WordWrap
    }
    Text {
        objectName: "PopupMessage"
        textFormat: Text.PlainText
        text: root.notices.popupMessage
        width: parent.width
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
        wrapMode: Text.WordWrap
        lineHeight: 1.15
    }
    Text {
        objectName: "PopupDetail"
        text: root.notices.popupDetail
        textFormat: Text.PlainText
        visible: text.length > 0
        width: parent.width
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.ink
        wrapMode: Text.WordWrap
        lineHeight: 1.15
        Accessible.name: text
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            objectName: "PopupLogButton"
            Layout.fillWidth: true
            accent: Qt.darker(root.settings.accent, 1.35)
            text: qsTr("Show log")
            onClicked: root.notices.showLog()
        }
        AppButton {
            id: okButton
            objectName: "PopupOKButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: qsTr("OK")
            onClicked: root.notices.accept()
        }
    }
}
