pragma ComponentBehavior: Bound
import QtQuick

// A player's avatar: the root "Dummy10" with its four views "Front", "Left", "Back" and
// "Right", of which the one the avatar faces is shown. turnLeft() and turnRight() turn it.
Item {
    id: root
    objectName: "Dummy10"
    property string appearance
    property int facing: 0  // 0 Front, 1 Left, 2 Back, 3 Right
    readonly property var sides: ["Front", "Left", "Back", "Right"]

    function turnLeft() { facing = (facing + 1) % 4 }
    function turnRight() { facing = (facing + 3) % 4 }

    implicitWidth: 48
    implicitHeight: 64

    Repeater {
        model: 4
        PlayerFigure {
            required property int index
            objectName: root.sides[index]
            side: root.sides[index]
            anchors.fill: parent
            appearance: root.appearance
            visible: root.facing === index
        }
    }
}
