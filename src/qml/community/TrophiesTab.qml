pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The trophies tab's content: the 50 players with the highest score, best first, in the view
// "top10PlayerScrollView" (the board's leaderboard), which scrolls itself within the
// page's height so that only the rows in sight are made; and plain words while the board has
// nobody or one player only.
Column {
    id: root
    required property PlayersBoard players
    required property Settings settings
    // The height of the tab's page, which the list fills below the title.
    property real pageHeight: 600

    width: parent ? parent.width : 320
    spacing: Style.spacing

    Text {
        objectName: "LeaderboardEmptyText"
        textFormat: Text.PlainText
        width: parent.width
        visible: board.count <= 1
        text: board.count === 0
              ? qsTr("Nobody is on the leaderboard yet. Running scripts, saving them and sharing public scripts earn points.")
              : qsTr("Only one player is on the leaderboard so far. When other artists run, save and share scripts, they appear here too.")
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    ListView {
        id: board
        objectName: "top10PlayerScrollView"
        width: parent.width
        height: Math.min(contentHeight, Math.max(200, root.pageHeight - 90))
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: 8
        model: root.players.leaderboard
        delegate: LeaderboardRow {
            players: root.players
            accent: root.settings.accent
        }
    }
}
