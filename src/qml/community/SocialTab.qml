pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The social tab's content: the players the signed-in player follows in the view
// "WarriorScrollView" (the board's followed players), a hint how to find a player while
// there is none, and the search box that opens a player's profile by id.
Column {
    id: root
    required property PlayersBoard players
    required property Settings settings

    width: parent ? parent.width : 320
    spacing: Style.spacing

    Text {
        objectName: "SocialEmptyText"
        textFormat: Text.PlainText
        width: parent.width
        visible: list.count === 0
        text: qsTr("You don't follow anyone yet. Open a player from the leaderboard (the Top tab), or type a player's id below, and tap Follow on their profile.")
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    ListView {
        id: list
        objectName: "WarriorScrollView"
        width: parent.width
        height: contentHeight
        interactive: false
        spacing: 8
        model: root.players.followed
        delegate: LeaderboardRow {
            players: root.players
            accent: root.settings.accent
            ranked: false
        }
    }
    Text {
        textFormat: Text.PlainText
        text: qsTr("Find a player")
        topPadding: 8
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        font.bold: true
        font.capitalization: Font.AllUppercase
        color: Style.inkSoft
    }
    AppField {
        objectName: "PlayerProfileSearchText"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("Player id, as their profile shows it")
        Accessible.name: placeholderText
        text: root.players.searchText
        onTextChanged: if (root.players.searchText !== text) root.players.searchText = text
        onAccepted: root.players.search()
    }
    AppButton {
        objectName: "PlayerProfileSearchButton"
        width: parent.width
        accent: root.settings.accent
        text: qsTr("Open profile")
        Accessible.name: text
        onClicked: root.players.search()
    }
}
