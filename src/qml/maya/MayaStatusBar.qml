pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The Maya connection on the main screen, at all times: a dot (green only when runs can go) and
// the whole line (connected to an address, connecting, waiting for Maya to allow this device,
// trying again by itself, not connected); a tap opens the connect panel. Above it, each notice
// of the Maya link (the result of a send or a run in Maya) shows for a few seconds.
Item {
    id: root
    required property MayaLink maya
    readonly property Client client: maya.client
    property color accent: "#e8b828"

    objectName: "MayaStatusBar"
    implicitHeight: Math.max(34, stateText.implicitHeight + 14)

    // 0 not connected, 1 connecting (or connected and waiting for Maya to allow this device,
    // or trying again), 2 runs can go.
    readonly property int link: root.maya.ready ? 2
        : (root.client.connecting || root.client.connected || root.maya.line !== root.client.indicator ? 1 : 0)

    Rectangle {
        objectName: "MayaStateButton"
        anchors.fill: parent
        radius: 17
        color: Qt.rgba(1, 1, 1, stateArea.pressed ? 0.5 : 0.32)

        signal clicked()
        onClicked: root.maya.openConnectPanel()
        Accessible.role: Accessible.Button
        Accessible.name: root.maya.line

        Rectangle {
            id: dot
            objectName: "MayaStateDot"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: root.link === 2 ? "#2e9e5b" : (root.link === 1 ? "#e8a317" : "#9a4640")
            SequentialAnimation on opacity {
                running: root.link === 1 && root.client.connecting
                loops: Animation.Infinite
                alwaysRunToEnd: true
                NumberAnimation { to: 0.25; duration: 450 }
                NumberAnimation { to: 1; duration: 450 }
            }
        }
        Text {
            id: stateText
            objectName: "MayaStateText"
            textFormat: Text.PlainText
            anchors.left: dot.right
            anchors.leftMargin: 8
            anchors.right: action.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.maya.line
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            color: Style.ink
        }
        Text {
            id: action
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: root.link === 2 ? qsTr("Change") : qsTr("Connect")
            visible: root.link !== 1
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            font.bold: true
            color: Qt.darker(root.accent, 1.6)
        }
        MouseArea {
            id: stateArea
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }

    // The notice: over the bottom of the library, above the bar, while the link shows it.
    Rectangle {
        id: toast
        objectName: "MayaNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: 6
        height: noticeColumn.implicitHeight + 16
        radius: 12
        visible: root.maya.noticeShown || opacity > 0
        opacity: root.maya.noticeShown ? 1 : 0
        color: root.maya.noticeTone === 2 ? "#8c2f2a" : (root.maya.noticeTone === 1 ? "#24623f" : "#303236")
        Behavior on opacity { NumberAnimation { duration: 160 } }

        Column {
            id: noticeColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 4

            Text {
                id: noticeText
                objectName: "MayaNoticeText"
                width: parent.width
                text: root.maya.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall + 1
                color: "#ffffff"
            }
            // The last lines the run printed in Maya; the log keeps all of them.
            Text {
                objectName: "MayaNoticeOutput"
                width: parent.width
                visible: text !== ""
                text: root.maya.noticeOutput
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: 3
                font.family: "monospace"
                font.pixelSize: Style.fontSmall
                color: "#e6e6e6"
                Accessible.name: text
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.maya.hideNotice()
        }
    }
}
