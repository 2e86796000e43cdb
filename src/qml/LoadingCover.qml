import QtQuick
import QtQuick.Controls.Basic

// A cover over the whole screen while something loads; it swallows every tap. It lies over
// the screens and under every dialog: the panels and tutorials shown over the screens (each
// with a z of its own above 0) and the popups declared after it in the window stay usable
// and undimmed. Whoever shows it may try to raise it; it keeps its layer.
Rectangle {
    id: root
    property string caption: qsTr("Loading…")
    property color accent: "#e8b828"
    // The cover's layer among the window's panels: the screens' own.
    readonly property real stackingLayer: 0

    anchors.fill: parent
    visible: false
    color: "#b3202225"
    z: stackingLayer
    onZChanged: if (z !== stackingLayer) z = stackingLayer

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
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.caption
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: "#ffffff"
        }
    }
}
