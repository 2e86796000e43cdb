pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A row of the jobs board, itself a button: "SubjectText" (the title), "CompanyText",
// "LocationText", "RateText", the date it was posted ("PostedText", in the user's locale) and
// the first lines of the description ("DescriptionText"); a
// field left empty takes no room. Postings come from other users and are shown as plain text.
// On one's own posting, "JobDeleteButton" asks first ("JobDeleteConfirmButton" removes it,
// "JobDeleteCancelButton" keeps it); `deleteRequested` carries the confirmed delete.
AbstractButton {
    id: root
    required property int index
    required property string title
    required property string company
    required property string location
    required property string rate
    required property string content
    required property string posted
    required property string jobId
    required property bool mine
    property bool confirming: false
    signal deleteRequested(string jobId)

    objectName: "JobTemplate"
    width: ListView.view ? ListView.view.width : implicitWidth
    Accessible.name: title
    implicitWidth: 320
    topPadding: 11
    bottomPadding: 11
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    component Line: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: Style.inkSoft
    }

    background: Rectangle {
        radius: 12
        color: root.down ? "#f0efe9" : "#ffffff"
        border.color: Style.surfaceLine
    }
    contentItem: ColumnLayout {
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 8
            Line {
                objectName: "SubjectText"
                text: root.title
                Layout.fillWidth: true
                font.pixelSize: Style.fontBody
                font.bold: true
                color: Style.ink
            }
            Line {
                objectName: "RateText"
                visible: text !== ""
                text: root.rate
                Layout.maximumWidth: root.width * 0.35
                font.bold: true
                color: Style.ink
            }
            AppButton {
                objectName: "JobDeleteButton"
                visible: root.mine && !root.confirming
                accent: "#8d8f93"
                text: qsTr("Delete")
                Accessible.name: text
                onClicked: root.confirming = true
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 8
            Line {
                objectName: "CompanyText"
                text: root.company
                Layout.fillWidth: true
            }
            Line {
                objectName: "LocationText"
                visible: text !== ""
                text: root.location
                Layout.maximumWidth: root.width * 0.45
            }
        }
        Line {
            objectName: "PostedText"
            visible: text !== ""
            text: root.posted
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            opacity: 0.8
        }
        Line {
            objectName: "DescriptionText"
            visible: text !== ""
            text: root.content
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            wrapMode: Text.Wrap
            maximumLineCount: 3
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 8
            visible: root.confirming
            Line {
                text: qsTr("Delete this job?")
                Layout.fillWidth: true
                color: Style.ink
            }
            AppButton {
                objectName: "JobDeleteCancelButton"
                accent: "#8d8f93"
                text: qsTr("Keep")
                Accessible.name: text
                onClicked: root.confirming = false
            }
            AppButton {
                objectName: "JobDeleteConfirmButton"
                accent: Style.danger
                text: qsTr("Delete")
                Accessible.name: qsTr("Delete this job")
                onClicked: {
                    root.confirming = false
                    root.deleteRequested(root.jobId)
                }
            }
        }
    }
}
