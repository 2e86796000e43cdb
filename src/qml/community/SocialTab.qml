pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The social tab's content: the players the signed-in player follows in the view
// "WarriorScrollView" (the board's followed players), a hint how to find a player while
// there is none, and the search box that finds players by the beginning of their name (and
// opens a profile by its id).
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
        text: qsTr("You don't follow anyone yet. Open a player from the leaderboard, or find one by name below, and tap Follow on their profile.")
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
        text: qsTr("Find a player")
        textFormat: Text.PlainText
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
        placeholderText: qsTr("Name, or the id their profile shows")
        Accessible.name: placeholderText
        text: root.players.searchText
        onTextChanged: if (root.players.searchText !== text) root.players.searchText = text
        onAccepted: root.players.search()
    }
    AppButton {
        objectName: "PlayerProfileSearchButton"
        width: parent.width
        accent: root.settings.accent
        text: qsTr("Find")
        Accessible.name: text
        onClicked: root.players.search()
    }
    // What the search found: a word, then the players (a tap opens the profile).
    Text {
        objectName: "PlayersFoundText"
        width: parent.width
        visible: text !== ""
        text: root.players.foundText
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    ListView {
        objectName: "PlayersFoundView"
        width: parent.width
        height: contentHeight
        interactive: false
        spacing: 8
        model: root.players.found
        delegate: LeaderboardRow {
            objectName: "FoundPlayerRow"
            players: root.players
            accent: root.settings.accent
            ranked: false
        }
    }
}
