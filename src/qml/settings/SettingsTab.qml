pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// One tab of the settings screen: a scrolling page with a title; its content goes into the
// column. Settings shows exactly one tab at a time.
Item {
    id: root
    default property alias content: column.data
    property string title
    // Whether the page is scrolled to its end (a list below may read more there).
    readonly property bool atEnd: flick.atYEnd

    visible: false
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Style.margin
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            x: Style.margin
            y: Style.margin
            width: flick.width - 2 * Style.margin
            spacing: Style.spacing
            Text {
                textFormat: Text.PlainText
                text: root.title
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
        }
    }
}
