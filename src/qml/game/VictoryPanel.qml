pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The result of a duel over the duel screen: "Victory!" in yellow or "Defeated!" in orange,
// the experience gained, a line when the backend did not count the duel, and the button that
// closes the duel and opens the opponent's profile again.
Rectangle {
    id: root
    required property DuelArena duels
    required property Settings settings

    objectName: "VictoryPanel"
    anchors.fill: parent
    visible: duels.resultShown
    color: Style.scrim
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 320)
        height: column.implicitHeight + 2 * Style.margin
        radius: Style.radius
        color: "#262d3d"
        border.color: Qt.rgba(1, 1, 1, 0.15)
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * Style.margin
            spacing: Style.spacing
            Text {
                objectName: "VictoryText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.duels.resultText
                color: root.duels.resultColor
                font.family: Style.fontFamily
                font.pixelSize: Style.fontHeadline + 6
                font.bold: true
                textFormat: Text.PlainText
                Accessible.name: text
            }
            Text {
                objectName: "GainedExpText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.duels.gainedText
                color: Style.inkOnDark
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                textFormat: Text.PlainText
                Accessible.name: text
            }
            Text {
                objectName: "DuelNotCountedText"
                width: parent.width
                visible: root.duels.problem !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.duels.problem
                color: "#ffb4a8"
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall
                textFormat: Text.PlainText
                Accessible.name: text
            }
            AppButton {
                objectName: "CloseDuelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Close")
                accent: root.settings.accent
                Accessible.name: text
                onClicked: root.duels.closeResult()
            }
        }
    }
}
