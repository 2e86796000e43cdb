import QtQuick

// One view of a player's avatar, seen from one side ("Front", "Left", "Back" or "Right"). It
// keeps the appearance text it was given; until the character kit draws appearances, every
// view shows the default figure.
Item {
    id: root
    property string appearance
    property string side: "Front"
    readonly property bool profile: side === "Left" || side === "Right"

    implicitWidth: 48
    implicitHeight: 64

    Rectangle {  // body
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: root.width * (root.profile ? 0.42 : 0.62)
        height: root.height * 0.44
        radius: width / 3
        color: "#5f7fa6"
    }
    Rectangle {  // head
        id: head
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height * 0.06
        width: root.height * 0.42
        height: width
        radius: width / 2
        color: root.side === "Back" ? "#6b4f3a" : "#f1c9a5"
        Rectangle {  // the eye nearer the viewer, or the left one
            visible: root.side !== "Back"
            anchors.verticalCenter: parent.verticalCenter
            x: root.side === "Left" ? head.width * 0.18
               : root.side === "Right" ? head.width * 0.70 : head.width * 0.26
            width: head.width * 0.12
            height: width
            radius: width / 2
            color: "#2a2c2f"
        }
        Rectangle {  // the other eye, seen from the front only
            visible: root.side === "Front"
            anchors.verticalCenter: parent.verticalCenter
            x: head.width * 0.62
            width: head.width * 0.12
            height: width
            radius: width / 2
            color: "#2a2c2f"
        }
    }
}
