pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The welcome tour's drawing of page `page` (1 to 7): a small picture of the main screen in
// which the page's subject is drawn in the accent colour and the rest is grey (the welcome,
// the categories, the scripts, the column slider, the quick row, the Maya connection, and a
// tick for the end of the tour).
Item {
    id: root
    property int page: 1
    property color accent: "#e8b828"
    readonly property color quiet: "#d9d7cf"

    // The screen's frame, scaled into the drawing.
    Rectangle {
        id: screen
        anchors.centerIn: parent
        height: parent.height - 8
        width: Math.min(parent.width - 8, height * 0.62)
        radius: 14
        color: "#f3f1ea"
        border.color: Style.surfaceLine
        border.width: 2

        readonly property real u: width / 100  // one unit of the picture
        component Part: Rectangle {
            property bool subject: false
            radius: screen.u * 2
            color: subject ? root.accent : root.quiet
        }
        // Header: the profile button and the app's name.
        Part { x: 6 * screen.u; y: 5 * screen.u; width: 9 * screen.u; height: width; radius: width / 2; subject: root.page === 1 }
        Part { x: 18 * screen.u; y: 6 * screen.u; width: 30 * screen.u; height: 5 * screen.u; subject: root.page === 1 }
        // The column slider over the scripts.
        Part { objectName: "TourSlider"; x: 40 * screen.u; y: 19 * screen.u; width: 54 * screen.u; height: 3 * screen.u; subject: root.page === 4 }
        Part { x: (root.page === 4 ? 70 : 40) * screen.u; y: 17 * screen.u; width: 7 * screen.u; height: width; radius: width / 2; subject: root.page === 4 }
        // The categories.
        Repeater {
            model: 4
            Part {
                required property int index
                x: 6 * screen.u; y: (28 + index * 10) * screen.u
                width: 28 * screen.u; height: 7 * screen.u
                subject: root.page === 2
            }
        }
        // The script rows: an icon, a name, a menu.
        Repeater {
            model: root.page === 4 ? 10 : 5
            Part {
                required property int index
                readonly property int columns: root.page === 4 ? 2 : 1
                x: (40 + (index % columns) * 28) * screen.u
                y: (28 + Math.floor(index / columns) * 12) * screen.u
                width: (columns === 1 ? 54 : 26) * screen.u; height: 10 * screen.u
                subject: root.page === 3 || root.page === 4
                Rectangle {
                    x: screen.u; y: screen.u; width: 8 * screen.u; height: width; radius: screen.u
                    color: "#ffffff"; opacity: 0.8
                }
            }
        }
        // The quick row.
        Repeater {
            model: 6
            Part {
                required property int index
                x: (6 + index * 15) * screen.u; y: screen.height - 36 * screen.u
                width: 12 * screen.u; height: width
                subject: root.page === 5
            }
        }
        // The bottom bar; its third button connects to Maya.
        Repeater {
            model: 6
            Part {
                required property int index
                x: (7 + index * 15) * screen.u; y: screen.height - 16 * screen.u
                width: 9 * screen.u; height: width; radius: width / 2
                subject: root.page === 6 && index === 2
            }
        }
    }
    // Page 6: the line from the app to Maya's command port.
    Rectangle {
        visible: root.page === 6
        x: screen.x + screen.width + 6
        y: screen.y + screen.height * 0.55
        width: Math.max(0, root.width - x - 8)
        height: width > 40 ? 46 : 0
        radius: 8
        color: root.accent
        Text {
            anchors.centerIn: parent
            text: qsTr("Maya :8888")
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            font.bold: true
            color: Style.ink
        }
    }
    // The welcome and the end of the tour: a badge over the screen.
    Rectangle {
        visible: root.page === 1 || root.page === 7
        anchors.centerIn: screen
        width: screen.width * 0.5
        height: width
        radius: width / 2
        color: root.accent
        border.color: "#ffffff"
        border.width: 4
        Text {
            anchors.centerIn: parent
            text: root.page === 1 ? "Q" : "✓"
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: parent.width * 0.5
            font.bold: true
            color: "#ffffff"
        }
    }
}
