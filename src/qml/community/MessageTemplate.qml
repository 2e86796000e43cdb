pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// An inbox row, itself a button: the envelope picture "Image" (unread or read),
// "SubjectText", "SenderText" and "MessageDateText". The texts come from other people and
// are shown as plain text.
AbstractButton {
    id: root
    required property int index
    required property string subject
    required property string sender
    required property string date
    required property url envelope

    objectName: "MessageTemplate"
    width: ListView.view ? ListView.view.width : implicitWidth
    Accessible.name: subject
    implicitWidth: 320
    implicitHeight: 64

    background: Rectangle {
        radius: 12
        color: root.down ? "#f0efe9" : "#ffffff"
        border.color: Style.surfaceLine
    }
    contentItem: RowLayout {
        spacing: 10
        Image {
            objectName: "Image"
            source: root.envelope
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.leftMargin: 10
            sourceSize.width: 80
            sourceSize.height: 80
            fillMode: Image.PreserveAspectFit
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 10
            spacing: 2
            Text {
                objectName: "SubjectText"
                text: root.subject
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                font.bold: true
                color: Style.ink
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "SenderText"
                    text: root.sender
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
                Text {
                    objectName: "MessageDateText"
                    text: root.date
                    Layout.maximumWidth: 150
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall - 1
                    color: Style.inkSoft
                }
            }
        }
    }
}
