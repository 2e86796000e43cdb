pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// One displayed character of the kit: the appearance text seen from one facing, with the
// one-shot idle, attack, hit and die animations. Each animation tells animationFinished with
// its name ("idle", "attack", "hit", "die") when it ends; die ends lying down with the Dead
// expression, until another animation is asked for.
Item {
    id: root
    /// The appearance text; empty or unreadable: the default appearance.
    property string appearance
    /// 0 front, 1 left, 2 back, 3 right.
    property int facing: 0
    /// "Default", "Angry", "Dead" or "Happy"; empty: the text's own expression.
    property string expression
    /// Whether the character lies dead (after playDie()).
    readonly property bool dead: rig.dead
    readonly property alias picture: picture

    signal animationFinished(string name)

    function playIdle() { root.start(idle) }
    function playAttack() { root.start(attack) }
    function playHit() { root.start(hit) }
    function playDie() { root.start(die) }

    function start(animation) {
        for (const a of [idle, attack, hit, die])
            if (a !== animation && a.running) a.stop()
        rig.dead = false
        rig.x = 0
        rig.y = 0
        rig.rotation = 0
        rig.opacity = 1
        animation.restart()
    }

    implicitWidth: 64
    implicitHeight: 96

    Item {
        id: rig
        property bool dead: false
        // The direction the character faces on screen: a lunge goes that way.
        readonly property real ahead: root.facing === 1 ? -1 : root.facing === 3 ? 1 : 0
        width: root.width
        height: root.height
        transformOrigin: Item.Bottom

        AvatarPicture {
            id: picture
            anchors.fill: parent
            appearance: root.appearance
            facing: root.facing
            expression: rig.dead ? "Dead" : root.expression
        }
    }

    SequentialAnimation {
        id: idle
        loops: 2
        NumberAnimation { target: rig; property: "y"; to: -root.height * 0.03; duration: 450; easing.type: Easing.InOutSine }
        NumberAnimation { target: rig; property: "y"; to: 0; duration: 450; easing.type: Easing.InOutSine }
        onFinished: root.animationFinished("idle")
    }
    SequentialAnimation {
        id: attack
        ParallelAnimation {
            NumberAnimation { target: rig; property: "x"; to: root.width * 0.22 * rig.ahead; duration: 160; easing.type: Easing.OutQuad }
            NumberAnimation { target: rig; property: "y"; to: rig.ahead === 0 ? root.height * 0.05 : -root.height * 0.03; duration: 160 }
            NumberAnimation { target: rig; property: "rotation"; to: rig.ahead === 0 ? 0 : 10 * rig.ahead; duration: 160 }
        }
        PauseAnimation { duration: 90 }
        ParallelAnimation {
            NumberAnimation { target: rig; property: "x"; to: 0; duration: 250; easing.type: Easing.InOutQuad }
            NumberAnimation { target: rig; property: "y"; to: 0; duration: 250 }
            NumberAnimation { target: rig; property: "rotation"; to: 0; duration: 250 }
        }
        onFinished: root.animationFinished("attack")
    }
    SequentialAnimation {
        id: hit
        ParallelAnimation {
            NumberAnimation { target: rig; property: "opacity"; to: 0.35; duration: 80 }
            NumberAnimation { target: rig; property: "x"; to: root.width * 0.08 * (rig.ahead === 0 ? 1 : -rig.ahead); duration: 80 }
        }
        NumberAnimation { target: rig; property: "x"; to: -root.width * 0.05 * (rig.ahead === 0 ? 1 : -rig.ahead); duration: 90 }
        ParallelAnimation {
            NumberAnimation { target: rig; property: "opacity"; to: 1; duration: 160 }
            NumberAnimation { target: rig; property: "x"; to: 0; duration: 160 }
        }
        onFinished: root.animationFinished("hit")
    }
    SequentialAnimation {
        id: die
        PropertyAction { target: rig; property: "dead"; value: true }
        NumberAnimation { target: rig; property: "rotation"; to: rig.ahead > 0 ? -90 : 90; duration: 700; easing.type: Easing.InQuad }
        NumberAnimation { target: rig; property: "y"; to: root.height * 0.04; duration: 120 }
        onFinished: root.animationFinished("die")
    }
}
