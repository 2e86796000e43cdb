import QtQuick
import QtQuick.Controls.Basic

// A labelled single-line input field.
TextField {
    id: root
    property color accent: "#e8b828"

    implicitHeight: Style.controlHeight
    leftPadding: 16
    rightPadding: 16
    font.family: Style.fontFamily
    font.pixelSize: Style.fontBody
    color: Style.ink
    placeholderTextColor: "#8a8c90"
    selectByMouse: true
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 12
        color: "#ffffff"
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.accent : Style.surfaceLine
    }
}
