pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The job detail panel "NewJobPanel": the board's open posting with its title, company,
// location, rate, date of posting and description (a field left empty takes no room), the apply button that
// opens the posting's address, and close. Postings come from other users and are shown as
// plain text.
ModalCard {
    id: root
    required property JobsBoard board
    required property Settings settings

    objectName: "NewJobPanel"
    z: Layers.communityPanel
    visible: board.postingOpen
    accent: settings.accent

    component Detail: Text {
        visible: text !== ""
        width: parent ? parent.width : 100
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }

    Detail {
        objectName: "NewJobTitle"; text: root.board.posting.title ?? ""
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Detail { objectName: "NewJobCompany"; text: root.board.posting.company ?? ""; font.bold: true }
    Detail { objectName: "NewJobLocation"; text: root.board.posting.location ?? "" }
    Detail { objectName: "NewJobRate"; text: root.board.posting.rate ?? ""; color: Style.ink }
    Detail {
        objectName: "NewJobPosted"
        text: root.board.posting.posted ? qsTr("Posted %1").arg(root.board.posting.posted) : ""
        font.pixelSize: Style.fontSmall
    }
    Rectangle { visible: content.text !== ""; width: parent.width; height: 1; color: Style.surfaceLine }
    Flickable {
        id: body
        visible: content.text !== ""
        width: parent.width
        height: Math.min(content.implicitHeight, 300)
        contentHeight: content.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Detail {
            id: content
            objectName: "NewJobContent"
            text: root.board.posting.content ?? ""
            width: body.width
            lineHeight: 1.2
            color: Style.ink
        }
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            objectName: "NewJobCloseButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: qsTr("Close")
            Accessible.name: text
            onClicked: root.board.closePosting()
        }
        AppButton {
            objectName: "NewJobApplyButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: qsTr("Apply")
            Accessible.name: text
            onClicked: root.board.apply()
        }
    }
}
