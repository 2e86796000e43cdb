pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// The app log: every line written since the app started, newest at the bottom.
Rectangle {
    id: root
    required property NoticeBoard notices
    required property Settings settings

    objectName: "PanelLog"
    anchors.fill: parent
    visible: root.notices.logShown
    color: "#1d1f22"

    MouseArea { anchors.fill: parent }

    Rectangle {
        id: header
        width: parent.width
        height: 60
        color: "#26292d"
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            x: Style.margin
            text: qsTr("App log")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: "#ffffff"
        }
        AppButton {
            objectName: "CloseLogButton"
            anchors.right: parent.right
            anchors.rightMargin: Style.margin
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 96
            implicitHeight: 36
            accent: root.settings.accent
            text: qsTr("Close")
            onClicked: root.notices.closeLog()
        }
    }
    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: logText.height + 2 * Style.margin
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Text {
            id: logText
            objectName: "txtLog"
            text: root.notices.logText
            x: Style.margin
            y: Style.margin
            width: flick.width - 2 * Style.margin
            font.family: "DejaVu Sans Mono"
            font.pixelSize: Style.fontSmall
            color: "#d8dadd"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            lineHeight: 1.2
            onTextChanged: flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        }
    }
}
