pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The connection to the server, shown as the Maya connection is: a dot and one line
// (connected, reconnecting, offline with the reason); a tap while offline tries at once. Above
// it, the word for an action refused while offline shows for a few seconds.
Item {
    id: root
    required property ServerConnection connection

    objectName: "ServerStatusBar"
    visible: root.connection.shown
    implicitHeight: visible ? Math.max(30, stateText.implicitHeight + 12) : 0

    Rectangle {
        objectName: "ServerStateButton"
        anchors.fill: parent
        radius: 15
        color: Qt.rgba(1, 1, 1, stateArea.pressed ? 0.5 : 0.32)

        signal clicked()
        onClicked: root.connection.retryNow()
        Accessible.role: Accessible.Button
        Accessible.name: root.connection.line

        Rectangle {
            id: dot
            objectName: "ServerStateDot"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: root.connection.state === 0 ? "#2e9e5b"
                 : (root.connection.state === 1 ? "#e8a317" : "#9a4640")
        }
        Text {
            id: stateText
            objectName: "ServerStateText"
            anchors.left: dot.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: root.connection.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            color: Style.ink
        }
        MouseArea {
            id: stateArea
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }

    Rectangle {
        objectName: "ServerNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: 6
        height: noticeText.implicitHeight + 16
        radius: 12
        visible: root.connection.noticeShown
        color: "#8c2f2a"
        Text {
            id: noticeText
            objectName: "ServerNoticeText"
            anchors.fill: parent
            anchors.margins: 8
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
            text: root.connection.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            color: "#ffffff"
            Accessible.name: text
        }
    }
}
