pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorin

// The duel screen over the whole window: under "Scroll View"/"Viewport"/"DuelContent" the
// opponent's name and counters, both health bars, both fighters ("OpponentImage" seen from
// its right, "YouImage" from its left), the player's counters and the attack and rage buttons; the
// hit effects over the fighters and the result panel over everything. Bound to the duel arena.
Rectangle {
    id: root
    required property DuelArena duels
    required property Settings settings

    objectName: "DuelPanel"
    anchors.fill: parent
    z: Layers.duel
    visible: duels.open
    color: "#1d2330"
    MouseArea { anchors.fill: parent }

    component Caption: Text {
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkOnDark
        textFormat: Text.PlainText
    }
    // A health bar: its fill shrinks over one second after each hit.
    component HealthBar: Rectangle {
        id: bar
        property real health: 100
        height: 16
        radius: 8
        color: "#3a4152"
        // The fraction shown follows the health over one second, while the duel is on screen
        // (a new duel starts full at once).
        property real shown: Math.max(0, Math.min(1, health / 100))
        Behavior on shown { enabled: root.visible; NumberAnimation { duration: 1000; easing.type: Easing.OutCubic } }
        Rectangle {
            objectName: bar.objectName + "Fill"
            width: bar.width * bar.shown
            height: parent.height
            radius: parent.radius
            color: bar.shown > 0.5 ? "#43c463" : bar.shown > 0.2 ? "#f0b429" : "#e5484d"
        }
    }
    component Counters: Row {
        id: counters
        property var values: ({})
        property string prefix
        spacing: Style.spacing
        Repeater {
            model: [["Exp", "exp", qsTr("Exp")], ["Scripts", "scripts", qsTr("Scripts")],
                    ["Likes", "likes", qsTr("Likes")], ["Followers", "followers", qsTr("Followers")]]
            delegate: Caption {
                required property var modelData
                objectName: counters.prefix + modelData[0] + "Text"
                text: modelData[2] + " " + (counters.values[modelData[1]] ?? "")
                font.pixelSize: Style.fontSmall
                Accessible.name: text
            }
        }
    }

    Flickable {
        objectName: "Scroll View"
        anchors.fill: parent
        contentHeight: height
        interactive: false
        Item {
            objectName: "Viewport"
            anchors.fill: parent
            Item {
                id: content
                objectName: "DuelContent"
                anchors.fill: parent

                Caption {
                    objectName: "OpponentNameText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Style.margin
                    text: root.duels.opponentName
                    font.pixelSize: Style.fontTitle
                    font.bold: true
                    Accessible.name: text
                }
                Counters {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Style.margin + 34
                    prefix: "Enemy"
                    values: root.duels.enemy
                }
                HealthBar {
                    objectName: "OpponentHealthBar"
                    x: Style.margin; y: Style.margin + 62
                    width: parent.width - 2 * Style.margin
                    health: root.duels.enemyHealth
                }

                // The opponent stands on the left seen from its right, the player on the
                // right seen from the left: they face each other.
                DuelFighter {
                    id: enemyFighter
                    objectName: "OpponentImage"
                    x: parent.width * 0.1
                    y: parent.height * 0.2
                    width: parent.width * 0.36
                    height: width * 1.35
                    facing: 3
                    appearance: root.duels.enemyAppearance
                }
                DuelFighter {
                    id: youFighter
                    objectName: "YouImage"
                    x: parent.width * 0.54
                    y: parent.height * 0.36
                    width: parent.width * 0.36
                    height: width * 1.35
                    facing: 1
                    appearance: root.duels.youAppearance
                }

                HealthBar {
                    objectName: "YouHealthBar"
                    x: Style.margin
                    anchors.bottom: youCounters.top
                    anchors.bottomMargin: Style.spacing
                    width: parent.width - 2 * Style.margin
                    health: root.duels.youHealth
                }
                Counters {
                    id: youCounters
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: buttons.top
                    anchors.bottomMargin: Style.spacing
                    prefix: "You"
                    values: root.duels.you
                }
                Row {
                    id: buttons
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Style.margin + 40
                    spacing: Style.spacing
                    AppButton {
                        objectName: "AttackButton"
                        text: qsTr("Attack")
                        accent: root.settings.accent
                        enabled: root.duels.attackEnabled
                        Accessible.name: text
                        onClicked: root.duels.attack()
                    }
                    AppButton {
                        id: rageButton
                        objectName: "RageButton"
                        text: qsTr("Rage")
                        accent: "#ff2d55"
                        enabled: root.duels.rageEnabled
                        Accessible.name: text
                        onClicked: root.duels.rage()
                    }
                }
                AppButton {
                    objectName: "LeaveDuelButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    link: true
                    accent: "#ffffff"
                    text: qsTr("Leave the duel")
                    Accessible.name: text
                    onClicked: root.duels.leave()
                }
                Caption {
                    objectName: "DuelProblemText"
                    anchors.centerIn: parent
                    width: parent.width - 2 * Style.margin
                    visible: text !== "" && !root.duels.resultShown
                    text: root.duels.starting ? qsTr("Getting the duel ready…") : root.duels.problem
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.name: text
                }

                HitEffects {
                    id: effects
                    objectName: "DuelEffects"
                    anchors.fill: parent
                    running: root.visible  // a particle system ticks while it runs
                }
            }
        }
    }

    VictoryPanel {
        duels: root.duels
        settings: root.settings
    }

    Connections {
        target: root.duels
        function onAnimate(side, animation) {
            (side === "you" ? youFighter : enemyFighter).play(animation)
        }
        function onHit(side, kind) {
            const f = side === "you" ? youFighter : enemyFighter
            effects.burst(kind, f.x + f.width / 2, f.y + f.height / 2)
        }
        function onRageOffered() {
            const p = rageButton.mapToItem(content, rageButton.width / 2, rageButton.height / 2)
            effects.glow(p.x, p.y)
        }
    }
}
