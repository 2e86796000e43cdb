pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// One fighter of a duel: the character seen from one side and its one-shot animations
// (idle, attack, hit, die), played on request; a hit's particles come from HitEffects above it.
// `toward` is +1 for a fighter that attacks to its right, -1 to its left.
Item {
    id: root
    property string appearance
    property string side: "Left"
    property real toward: 1
    signal animationFinished(string name)

    function play(name) {
        for (const a of [idle, attack, hit, die]) a.stop()
        figure.x = 0; figure.rotation = 0; figure.opacity = 1
        if (name === "idle") idle.start()
        else if (name === "attack") attack.start()
        else if (name === "hit") hit.start()
        else if (name === "die") die.start()
    }

    implicitWidth: 120
    implicitHeight: 160

    Item {
        id: figure
        objectName: "Dummy10"
        width: root.width
        height: root.height
        transformOrigin: Item.Bottom
        PlayerFigure {
            anchors.fill: parent
            appearance: root.appearance
            side: root.side
        }
    }

    SequentialAnimation {
        id: idle
        NumberAnimation { target: figure; property: "y"; to: -4; duration: 600; easing.type: Easing.InOutSine }
        NumberAnimation { target: figure; property: "y"; to: 0; duration: 600; easing.type: Easing.InOutSine }
        onFinished: root.animationFinished("idle")
    }
    SequentialAnimation {
        id: attack
        NumberAnimation { target: figure; property: "x"; to: root.toward * root.width * 0.45; duration: 220; easing.type: Easing.OutQuad }
        NumberAnimation { target: figure; property: "x"; to: 0; duration: 320; easing.type: Easing.InQuad }
        onFinished: root.animationFinished("attack")
    }
    ParallelAnimation {
        id: hit
        SequentialAnimation {
            NumberAnimation { target: figure; property: "x"; to: -root.toward * 10; duration: 70 }
            NumberAnimation { target: figure; property: "x"; to: root.toward * 6; duration: 70 }
            NumberAnimation { target: figure; property: "x"; to: 0; duration: 90 }
        }
        SequentialAnimation {  // a blink
            NumberAnimation { target: figure; property: "opacity"; to: 0.35; duration: 80 }
            NumberAnimation { target: figure; property: "opacity"; to: 1; duration: 220 }
        }
        onFinished: root.animationFinished("hit")
    }
    ParallelAnimation {
        id: die
        NumberAnimation { target: figure; property: "rotation"; to: -root.toward * 80; duration: 700; easing.type: Easing.InQuad }
        NumberAnimation { target: figure; property: "opacity"; to: 0.45; duration: 900 }
        onFinished: root.animationFinished("die")
    }
}
