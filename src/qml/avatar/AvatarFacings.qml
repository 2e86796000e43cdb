pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// A four-facing display of one avatar: the root "Dummy10" with its views "Front", "Left",
// "Back" and "Right", of which the one of `facing` is shown. The counter that turns it is
// its owner's (the settings screen, the editor, the profiles). A display that only ever faces
// front (a leaderboard row) makes its front view alone.
Item {
    id: root
    objectName: "Dummy10"
    property string appearance
    property int facing: 0  // 0 Front, 1 Left, 2 Back, 3 Right
    property bool frontOnly: false
    property string namePrefix  // the views' objectNames: namePrefix + "Front", ...
    readonly property var sides: ["Front", "Left", "Back", "Right"]

    implicitWidth: 64
    implicitHeight: 96

    Repeater {
        model: root.frontOnly ? 1 : 4
        AvatarView {
            required property int index
            objectName: root.namePrefix + root.sides[index]
            anchors.fill: parent
            appearance: root.appearance
            facing: index
            visible: root.facing === index
        }
    }
}
