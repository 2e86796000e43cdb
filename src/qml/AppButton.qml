pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// The app's push button: filled with the theme's accent, or flat as a text link.
Button {
    id: root
    property color accent: "#e8b828"
    property bool link: false

    implicitHeight: link ? 32 : Style.controlHeight
    implicitWidth: Math.max(120, contentItem.implicitWidth + 36)
    font.family: Style.fontFamily
    font.pixelSize: link ? Style.fontSmall + 1 : Style.fontBody
    font.bold: !link

    contentItem: Text {
        textFormat: Text.PlainText
        text: root.text
        font.family: root.font.family
        font.pixelSize: root.font.pixelSize
        font.bold: root.font.bold
        color: root.link ? Qt.darker(root.accent, 1.6) : Style.inkOnDark
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        opacity: root.enabled ? 1 : 0.55
        font.underline: root.link && root.hovered
    }
    background: Rectangle {
        visible: !root.link
        radius: height / 2
        color: !root.enabled ? Qt.rgba(0.55, 0.55, 0.55, 0.6)
                             : root.down ? Qt.darker(root.accent, 1.18) : root.accent
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.25)
            border.width: 1
        }
    }
}
