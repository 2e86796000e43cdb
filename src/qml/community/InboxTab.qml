pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The messages tab's content: the inbox rows in the view "MessagesScrollView" (unread first)
// and, while there are none, a plain word that the inbox is empty.
Column {
    id: root
    required property Inbox inbox

    width: parent ? parent.width : 320

    ListView {
        id: rows
        objectName: "MessagesScrollView"
        width: root.width
        height: contentHeight
        interactive: false
        spacing: 8
        model: root.inbox.messages
        delegate: MessageTemplate { onClicked: root.inbox.openRow(index) }
    }
    Text {
        objectName: "InboxEmptyText"
        textFormat: Text.PlainText
        width: root.width
        visible: rows.count === 0
        text: qsTr("Your inbox is empty. News from the Quorin team and new tools for your library will arrive here.")
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
}
