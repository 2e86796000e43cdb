pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// One fighter of a duel: the kit's character seen from one side ("Dummy10"), which plays the
// one-shot idle, attack, hit and die animations the duel asks for; a hit's particles come from
// HitEffects above it.
Item {
    id: root
    property string appearance
    /// 1: seen from the left (facing left on screen), 3: from the right.
    property int facing: 1
    signal animationFinished(string name)

    function play(name) {
        if (name === "idle") view.playIdle()
        else if (name === "attack") view.playAttack()
        else if (name === "hit") view.playHit()
        else if (name === "die") view.playDie()
    }

    implicitWidth: 120
    implicitHeight: 160

    AvatarView {
        id: view
        objectName: "Dummy10"
        anchors.fill: parent
        appearance: root.appearance
        facing: root.facing
        onAnimationFinished: name => root.animationFinished(name)
    }
}
