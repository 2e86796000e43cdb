pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The jobs tab's content: the button that opens the posting form "JobForm" (six fields bound
// to the board's draft, and the send button, which posts it), the board's rows in the view
// "JobsScrollView" (newest first; scrolled to its end, `atEnd`, it reads the next older page)
// and, while the board is empty, a plain word that no job is posted yet.
Column {
    id: root
    required property JobsBoard board
    required property Settings settings
    // Whether the page holding the tab is scrolled to its end.
    property bool atEnd: false

    function readMoreAtEnd() {
        if (root.atEnd && root.visible && root.board.hasMore && !root.board.loading)
            root.board.loadMore()
    }
    onAtEndChanged: readMoreAtEnd()

    width: parent ? parent.width : 320
    spacing: Style.spacing

    // A field of the form, bound both ways to one text of the draft.
    component FormField: AppField {
        id: field
        required property string key
        width: parent ? parent.width : 100
        accent: root.settings.accent
        text: root.board.draft[key]
        onTextChanged: if (root.board.draft[key] !== text) root.board.draft[key] = text
        Accessible.name: placeholderText
    }

    AppButton {
        objectName: "PostJobButton"
        width: parent.width
        visible: !root.board.formOpen
        accent: root.settings.accent
        text: qsTr("Post a job")
        Accessible.name: text
        onClicked: root.board.formOpen = true
    }

    Column {
        id: form
        objectName: "JobForm"
        width: parent.width
        spacing: 8
        visible: root.board.formOpen
        Text {
            textFormat: Text.PlainText
            text: qsTr("Post a job")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody + 2
            font.bold: true
            color: Style.ink
        }
        FormField { objectName: "jobTitle"; key: "title"; placeholderText: qsTr("Job title") }
        FormField { objectName: "jobCompany"; key: "company"; placeholderText: qsTr("Company") }
        FormField { objectName: "jobLocation"; key: "location"; placeholderText: qsTr("Location (optional)") }
        FormField { objectName: "jobRate"; key: "rate"; placeholderText: qsTr("Rate, e.g. 400 a day (optional)") }
        FormField { objectName: "jobWebsite"; key: "website"; placeholderText: qsTr("Web address to apply at") }
        FormField { objectName: "jobContent"; key: "content"; placeholderText: qsTr("Description (optional)") }
        Text {
            objectName: "JobFormErrorText"
            width: parent.width
            visible: text !== ""
            text: root.board.formError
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
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: root.board.formOpen = false
            }
            AppButton {
                objectName: "SendJobButton"
                Layout.fillWidth: true
                accent: root.settings.accent
                text: qsTr("Post")
                Accessible.name: text
                onClicked: root.board.post()
            }
        }
    }

    ListView {
        id: rows
        objectName: "JobsScrollView"
        width: parent.width
        height: contentHeight
        interactive: false
        spacing: 8
        model: root.board.jobs
        delegate: JobTemplate {
            onClicked: root.board.openRow(index)
            onDeleteRequested: (jobId) => root.board.deleteJob(jobId)
        }
        onCountChanged: root.readMoreAtEnd()
    }
    Text {
        objectName: "JobsDeleteErrorText"
        width: parent.width
        visible: text !== ""
        text: root.board.deleteError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: Style.danger
    }
    Text {
        objectName: "JobsEmptyText"
        textFormat: Text.PlainText
        width: parent.width
        visible: rows.count === 0
        text: qsTr("No job has been posted yet. Have work for a Maya artist? Post the first one.")
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
}
