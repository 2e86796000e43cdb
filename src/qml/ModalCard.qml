import QtQuick

// A card centred over a dimmed screen; the panels of short dialogs are made of it. Taps on
// the dimmed part are swallowed so the screen below cannot be used while it is open. A card
// with a `cancelButton` is closed by Escape as that button would close it (Main.qml).
Item {
    id: root
    default property alias content: column.data
    property string title
    property color accent: "#e8b828"
    property Item cancelButton: null  // a button: its clicked() closes the card
    readonly property bool dismissible: cancelButton !== null
    function dismiss() { cancelButton.clicked() }

    anchors.fill: parent
    visible: false

    Rectangle {
        anchors.fill: parent
        color: Style.scrim
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 380)
        height: column.implicitHeight + 2 * Style.margin
        radius: Style.radius + 4
        color: Style.surface
        Rectangle {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * parent.radius
            height: 4
            color: root.accent
        }
        Column {
            id: column
            x: Style.margin
            y: Style.margin
            width: card.width - 2 * Style.margin
            spacing: Style.spacing
        }
    }
}
