import QtQuick
import QtQuick.Controls.Basic

// A cover over the whole screen while something loads; it swallows every tap, unless it is
// not `blocking`: then it is a note at the top of the screen and the screen below stays in
// use (the library's reload, whose lists are replaced whole when the reads arrive). It lies over
// the screens and under every dialog: the panels and tutorials shown over the screens (each
// with a z of its own above 0) and the popups declared after it in the window stay usable
// and undimmed. Whoever shows it may try to raise it; it keeps its layer.
Rectangle {
    id: root
    property string caption: qsTr("Loading…")
    property color accent: "#e8b828"
    property bool blocking: true
    // The cover's layer among the window's panels: the screens' own.
    readonly property real stackingLayer: 0

    anchors.fill: parent
    visible: false
    color: blocking ? "#b3202225" : "transparent"
    z: stackingLayer
    onZChanged: if (z !== stackingLayer) z = stackingLayer

    MouseArea { anchors.fill: parent; enabled: root.blocking }
    Rectangle {
        // Behind the note of a cover that does not block: a pill that keeps it readable.
        anchors.centerIn: column
        width: column.width + 32
        height: column.height + 16
        radius: height / 2
        visible: !root.blocking
        color: "#e6202225"
    }
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.blocking ? (parent.height - height) / 2 : 84
        spacing: root.blocking ? Style.spacing : 0
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            palette.dark: root.accent
            implicitWidth: root.blocking ? 48 : 28
            implicitHeight: implicitWidth
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.caption
            font.family: Style.fontFamily
            font.pixelSize: root.blocking ? Style.fontBody : Style.fontSmall
            color: "#ffffff"
        }
    }
}
