pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A script row: "IconButton" (the script's icon) and "NameButton" with its text "NameText"
// (the script's name) run it, "OptionsButton" opens its menu; `selected` marks the row that
// Return runs.
Rectangle {
    id: root
    objectName: "NewScriptTemplate"
    property alias icon: iconImage.source
    property alias name: nameText.text
    // Where the script lives, on a search hit's row (empty: not shown).
    property string place
    property bool selected: false
    signal run()
    signal menu(Item anchor)

    implicitWidth: 200
    implicitHeight: 64
    radius: 12
    color: selected ? "#fff8e1" : "#ffffff"
    border.color: selected ? Style.ink : Style.surfaceLine
    border.width: selected ? 2 : 1

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        AbstractButton {
            objectName: "IconButton"
            Accessible.name: root.name
            onClicked: root.run()
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            contentItem: Rectangle {
                radius: 10
                color: "#ecebe5"
                Image {
                    id: iconImage
                    anchors.fill: parent
                    anchors.margins: 4
                    fillMode: Image.PreserveAspectFit
                    source: "images/script.svg"
                }
            }
        }
        AbstractButton {
            objectName: "NameButton"
            Accessible.name: root.name
            onClicked: root.run()
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentItem: Item {
                // The texts centred in the row's height.
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 1
                    Text {
                        id: nameText
                        objectName: "NameText"
                        width: parent.width
                        textFormat: Text.PlainText
                        // Two lines (one above a place), broken between words where it can, the
                        // rest elided.
                        elide: Text.ElideRight
                        maximumLineCount: root.place === "" ? 2 : 1
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontBody
                        color: Style.ink
                    }
                    Text {
                        objectName: "PlaceText"
                        width: parent.width
                        visible: root.place !== ""
                        text: root.place
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontSmall
                        color: Style.inkSoft
                    }
                }
            }
        }
        AbstractButton {
            id: options
            objectName: "OptionsButton"
            Accessible.name: qsTr("Options of ") + root.name
            onClicked: root.menu(options)
            Layout.preferredWidth: 32
            Layout.fillHeight: true
            contentItem: Text {
                textFormat: Text.PlainText
                text: "⋮"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 22
                color: Style.inkSoft
            }
        }
    }
}
