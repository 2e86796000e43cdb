pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// A notification badge: the number of unread messages in a red disc, its child "Text". The
// controller sets the number and shows or hides the badge; a tap opens the inbox.
AbstractButton {
    id: root
    implicitWidth: Math.max(22, label.implicitWidth + 10)
    implicitHeight: 22
    visible: false
    contentItem: Text {
        id: label
        objectName: "Text"
        text: "0"
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall - 1
        font.bold: true
        color: "#ffffff"
    }
    background: Rectangle {
        radius: height / 2
        color: Style.danger
        border.color: "#ffffff"
        border.width: 2
    }
}
