pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The open-message panel: the inbox's open message with its subject, sender, date, the
// featured line "MessageFeaturedText" with its button "MessageFeaturedButton" (label: its
// child "Text"; hidden when the message features nothing) above the body, delete and close. Every text here
// comes from a message and is shown as plain text, never as markup.
ModalCard {
    id: root
    required property Inbox inbox
    required property Settings settings

    objectName: "MessagePanel"
    z: Layers.communityPanel
    visible: inbox.messageOpen
    accent: settings.accent

    Text {
        objectName: "MessageSubject"
        text: root.inbox.message.subject ?? ""
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    RowLayout {
        width: parent.width
        spacing: 8
        // Who wrote it, in words.
        Text {
            objectName: "MessageFromLabel"
            visible: sender.text !== ""
            text: qsTr("From")
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.inkSoft
        }
        Text {
            id: sender
            objectName: "MessageSender"
            text: root.inbox.message.sender ?? ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            font.bold: true
            color: Style.inkSoft
        }
        Text {
            objectName: "MessageDate"
            text: root.inbox.message.date ?? ""
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.inkSoft
        }
    }
    // The featured line comes before the body, which may speak of "the button above".
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        Text {
            objectName: "MessageFeaturedText"
            text: root.inbox.message.featuredText ?? ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            font.bold: true
            color: Style.ink
        }
        Button {
            id: featured
            objectName: "MessageFeaturedButton"
            visible: root.inbox.featured
            Accessible.name: root.inbox.featuredLabel
            onClicked: root.inbox.runFeatured()
            Layout.preferredHeight: 40
            Layout.maximumWidth: root.width * 0.5
            contentItem: Text {
                objectName: "Text"
                text: root.inbox.featuredLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                font.bold: true
                color: "#ffffff"
                leftPadding: 12
                rightPadding: 12
            }
            background: Rectangle {
                radius: height / 2
                color: featured.down ? Qt.darker(root.settings.accent, 1.18) : root.settings.accent
            }
        }
    }
    Rectangle { width: parent.width; height: 1; color: Style.surfaceLine }
    Flickable {
        id: body
        width: parent.width
        height: Math.min(content.implicitHeight, 320)
        contentHeight: content.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Text {
            id: content
            objectName: "MessageContent"
            text: root.inbox.message.content ?? ""
            width: body.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.2
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.ink
        }
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            objectName: "MessageDeleteButton"
            Layout.fillWidth: true
            accent: Style.danger
            text: qsTr("Delete")
            Accessible.name: text
            onClicked: root.inbox.deleteOpen()
        }
        AppButton {
            objectName: "MessageCloseButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: qsTr("Close")
            Accessible.name: text
            onClicked: root.inbox.closeMessage()
        }
    }
}
