import QtQuick
import QtQuick.Controls.Basic

// A cover over the whole screen while something loads; it swallows every tap.
Rectangle {
    id: root
    property string caption: "Loading…"
    property color accent: "#e8b828"

    anchors.fill: parent
    visible: false
    color: "#b3202225"

    MouseArea { anchors.fill: parent }
    Column {
        anchors.centerIn: parent
        spacing: Style.spacing
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            palette.dark: root.accent
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.caption
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: "#ffffff"
        }
    }
}
