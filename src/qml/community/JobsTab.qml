pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The jobs tab's content: the button that opens the posting form "JobForm" (six fields and
// the send button, which posts through the controller), the board's rows in "JobsScrollView"
// (made by the controller, which sets its height with room to scroll) and, while the board is
// empty, a plain word that no job is posted yet.
Column {
    id: root
    required property AuthController controller
    required property Settings settings

    width: parent ? parent.width : 320
    spacing: Style.spacing

    component FormField: AppField {
        width: parent ? parent.width : 100
        accent: root.settings.accent
    }

    AppButton {
        objectName: "PostJobButton"
        width: parent.width
        visible: !form.visible
        accent: root.settings.accent
        text: "Post a job"
        onClicked: form.visible = true
    }

    Column {
        id: form
        objectName: "JobForm"
        width: parent.width
        spacing: 8
        visible: false
        Text {
            text: "Post a job"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody + 2
            font.bold: true
            color: Style.ink
        }
        FormField { objectName: "jobTitle"; placeholderText: "Job title" }
        FormField { objectName: "jobCompany"; placeholderText: "Company" }
        FormField { objectName: "jobLocation"; placeholderText: "Location (optional)" }
        FormField { objectName: "jobRate"; placeholderText: "Rate, e.g. 400 a day (optional)" }
        FormField { objectName: "jobWebsite"; placeholderText: "Web address to apply at" }
        FormField { objectName: "jobContent"; placeholderText: "Description (optional)" }
        Text {
            objectName: "JobFormErrorText"
            width: parent.width
            visible: false
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.danger
        }
        RowLayout {
            width: parent.width
            spacing: Style.spacing
            AppButton {
                objectName: "CancelJobButton"
                Layout.fillWidth: true
                accent: "#8d8f93"
                text: "Cancel"
                onClicked: form.visible = false
            }
            AppButton {
                objectName: "SendJobButton"
                Layout.fillWidth: true
                accent: root.settings.accent
                text: "Post"
                onClicked: root.controller.addJob()
            }
        }
    }

    Item {
        width: parent.width
        implicitHeight: Math.max(rows.height, empty.visible ? empty.implicitHeight : 0)
        height: implicitHeight
        Column {
            id: rows
            objectName: "JobsScrollView"
            width: parent.width
            spacing: 8
        }
        Text {
            id: empty
            objectName: "JobsEmptyText"
            width: parent.width
            visible: rows.children.length === 0
            text: "No job has been posted yet. Have work for a Maya artist? Post the first one."
            wrapMode: Text.WordWrap
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.inkSoft
        }
    }
}
