pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// A notification badge: the number of unread messages in a red disc, its child "Text",
// shown while there is one at least; a tap opens the inbox.
AbstractButton {
    id: root
    property int unread: 0
    implicitWidth: Math.max(22, label.implicitWidth + 10)
    implicitHeight: 22
    visible: unread >= 1
    Accessible.name: label.text + " unread"
    contentItem: Text {
        id: label
        objectName: "Text"
        text: root.unread < 1 ? "0" : root.unread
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
