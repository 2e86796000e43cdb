pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorin

// One row of the leaderboard, itself a button that opens the player's profile: the first ten
// rows ("NewTopPlayerTemplate") show the player's avatar under "Image"/"Dummy10", kept out of
// sight until the avatars are shown; the others ("NewTop100PlayerTemplate") the rank in
// "Image"/"Number". Both show "ArtistNameText", "ClicksText" (the likes), "ScoreText" and
// "ScriptsText". The signed-in player's row is marked. The followed players' rows
// ("WarriorTemplate") show the avatar as well, and no rank.
AbstractButton {
    id: root
    required property PlayersBoard players
    required property color accent
    required property string uid
    required property string username
    required property string likes
    required property string score
    required property string scripts
    required property int rank
    required property bool me
    required property bool avatarRow
    required property bool avatarShown
    required property string avatar
    property bool ranked: true

    objectName: !ranked ? "WarriorTemplate" : avatarRow ? "NewTopPlayerTemplate" : "NewTop100PlayerTemplate"
    width: ListView.view ? ListView.view.width : 320
    implicitHeight: 72
    leftPadding: 12
    rightPadding: 12
    Accessible.name: username
    onClicked: root.players.openProfile(root.uid)

    background: Rectangle {
        radius: 14
        color: root.me ? Qt.lighter(root.accent, 1.55) : root.down ? "#efeee8" : "#ffffff"
        border.width: root.me ? 2 : 1
        border.color: root.me ? root.accent : Style.surfaceLine
    }

    component Counter: Column {
        id: counter
        property string label
        property string value
        property string name
        Text {
            objectName: counter.name
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: counter.value
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            font.bold: true
            color: Style.ink
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: counter.label
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall - 1
            color: Style.inkSoft
        }
    }

    contentItem: RowLayout {
        spacing: 10
        Item {
            objectName: "Image"
            Layout.preferredWidth: 48
            Layout.preferredHeight: 60
            // The first rows' avatar and the followed players', out of sight while the avatars
            // load; only those rows make one.
            Loader {
                active: root.avatarRow || !root.ranked
                y: root.avatarShown ? 0 : 3000
                visible: root.avatarShown
                width: parent.width
                height: parent.height
                source: "AvatarFacings.qml"
                onLoaded: {
                    item.frontOnly = true
                    item.appearance = Qt.binding(() => root.avatar)
                }
            }
            // The place of an avatar row, on the avatar's corner.
            Rectangle {
                objectName: "RankBadge"
                visible: root.avatarRow
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.leftMargin: -6
                width: 22
                height: 22
                radius: 11
                color: root.rank <= 3 ? root.accent : "#ecebe5"
                border.color: "#ffffff"
                border.width: 2
                Text {
                    anchors.centerIn: parent
                    text: root.rank
                    textFormat: Text.PlainText
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    font.bold: true
                    color: Style.ink
                }
                Accessible.name: qsTr("Place %1").arg(root.rank)
            }
            Rectangle {
                visible: root.ranked && !root.avatarRow
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                color: "#ecebe5"
                Text {
                    objectName: root.ranked && !root.avatarRow ? "Number" : ""
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.rank
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    font.bold: true
                    color: Style.inkSoft
                }
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "ArtistNameText"
                width: parent.width
                text: root.username
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody + 1
                font.bold: true
                color: Style.ink
            }
            Text {
                objectName: "YouMark"
                textFormat: Text.PlainText
                visible: root.me
                text: qsTr("You")
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall
                font.bold: true
                color: Qt.darker(root.accent, 1.6)
            }
        }
        Counter { name: "ScoreText"; label: qsTr("score"); value: root.score }
        Counter { name: "ClicksText"; label: qsTr("likes"); value: root.likes }
        Counter { name: "ScriptsText"; label: qsTr("scripts"); value: root.scripts }
    }
}
