pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// The description of a script of the maker's set: its name in "AddCategoryTitle"/"Text", its
// run count in "ScriptDescriptionPublicClicksText" and the description in
// "DescriptionPublicText"; "OkScriptDescriptionButton" and "CloseButton" close it.
Item {
    id: root
    objectName: "ScriptPublicDescriptionPanel"
    required property Library library
    readonly property var script: library.publicDetails
    visible: library.publicDetailsOpen
    readonly property bool dismissible: true  // Escape: as its close button
    function dismiss() { closeButton.clicked() }

    Rectangle {
        anchors.fill: parent
        color: Style.scrim
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        objectName: "Image"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 380)
        height: 420
        radius: Style.radius + 4
        color: Style.surface

        Item {
            objectName: "AddCategoryTitle"
            x: Style.margin
            y: Style.margin
            width: parent.width - 2 * Style.margin - 40
            height: 30
            Text {
                objectName: "Text"
                textFormat: Text.PlainText
                text: root.script.name ?? ""
                anchors.fill: parent
                elide: Text.ElideRight
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
        }
        Row {
            x: Style.margin
            y: Style.margin + 36
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: qsTr("Runs:")
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.inkSoft
            }
            Text {
                objectName: "ScriptDescriptionPublicClicksText"
                textFormat: Text.PlainText
                text: root.script.clicks ?? ""
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                font.bold: true
                color: Style.ink
            }
        }
        Flickable {
            objectName: "Scroll View"
            x: Style.margin
            y: Style.margin + 70
            width: parent.width - 2 * Style.margin
            height: parent.height - y - 80
            clip: true
            contentHeight: viewport.height
            Item {
                id: viewport
                objectName: "Viewport"
                width: parent.width
                height: content.implicitHeight
                Column {
                    id: content
                    objectName: "Content"
                    width: parent.width
                    Text {
                        objectName: "DescriptionPublicText"
                        textFormat: Text.PlainText
                        text: root.script.description ?? ""
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontBody
                        color: Style.ink
                    }
                }
            }
        }
        AppButton {
            objectName: "OkScriptDescriptionButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Style.margin
            text: qsTr("OK")
            onClicked: root.library.closeScriptPublicDescriptionPanel()
        }
    }
    AbstractButton {
        id: closeButton
        objectName: "CloseButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Style.margin
        width: 44
        height: 44
        Accessible.name: qsTr("Close")
        onClicked: root.library.closeScriptPublicDescriptionPanel()
        contentItem: Text {
            textFormat: Text.PlainText
            text: "×"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 30
            color: "#ffffff"
        }
    }
}
