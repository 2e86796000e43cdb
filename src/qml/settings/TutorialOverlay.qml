pragma ComponentBehavior: Bound
import QtQuick

// One-page tutorial overlay over the whole screen, closed with "NextTutButton" (done()). The
// tutorials of the settings tabs, the profile and the connect panel are made of it. Its card
// sits at the bottom of the screen over a light veil, so that the panel it describes stays in
// sight above it.
Item {
    id: root
    property string title
    property string message
    // "NextTutButton" was tapped.
    signal done()

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "#33202225"
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Style.margin
        border.color: Style.surfaceLine
        border.width: 1
        width: Math.min(parent.width - 2 * Style.margin, 360)
        height: content.implicitHeight + 2 * Style.margin
        radius: Style.radius + 6
        color: Style.surface
        Column {
            id: content
            x: Style.margin
            y: Style.margin
            width: card.width - 2 * Style.margin
            spacing: Style.spacing
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.title
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.message
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.inkSoft
                wrapMode: Text.WordWrap
                lineHeight: 1.2
            }
            AppButton {
                objectName: "NextTutButton"
                width: parent.width
                accent: "#3a3d42"
                text: qsTr("Got it")
                onClicked: root.done()
            }
        }
    }
}
