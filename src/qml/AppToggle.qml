pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// An on/off switch with a caption.
Switch {
    id: root
    property color accent: "#e8b828"

    font.family: Style.fontFamily
    font.pixelSize: Style.fontBody
    spacing: 10
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 26
        x: root.leftPadding
        y: (root.height - height) / 2
        radius: 13
        color: root.checked ? root.accent : "#c9c8c2"
        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 3
            x: root.checked ? parent.width - width - 3 : 3
            color: "#ffffff"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: root.text
        font: root.font
        color: Style.ink
        verticalAlignment: Text.AlignVCenter
        leftPadding: root.indicator.width + root.spacing
        wrapMode: Text.WordWrap
    }
}
