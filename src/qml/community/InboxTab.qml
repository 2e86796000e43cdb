pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The messages tab's content: the inbox rows in "MessagesScrollView" (made by the controller,
// unread first; the controller sets its height with room to scroll past the last row) and,
// while there are none, a plain word that the inbox is empty.
Item {
    id: root
    width: parent ? parent.width : 320
    implicitHeight: Math.max(rows.height, empty.visible ? empty.implicitHeight : 0)

    Column {
        id: rows
        objectName: "MessagesScrollView"
        width: root.width
        spacing: 8
    }
    Text {
        id: empty
        objectName: "InboxEmptyText"
        width: root.width
        visible: rows.children.length === 0
        text: "Your inbox is empty. News from the Quorin team and new tools for your library will arrive here."
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
}
