pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Template of a script row: "IconButton" (the script's icon), "NameButton" with its text
// "NameText" (the script's name) and "OptionsButton" (the script's menu). The code that
// makes the row binds the three buttons; `selected` marks the row that Return runs.
Rectangle {
    id: root
    objectName: "NewScriptTemplate"
    property alias icon: iconImage.source
    property bool selected: false

    // In the script grid the cells share the grid's width; each row keeps its own height.
    width: parent && parent.columns > 0
           ? (parent.width - (parent.columns - 1) * parent.columnSpacing) / parent.columns
           : implicitWidth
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
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentItem: Text {
                objectName: "NameText"
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.ink
            }
        }
        AbstractButton {
            objectName: "OptionsButton"
            Layout.preferredWidth: 32
            Layout.fillHeight: true
            contentItem: Text {
                text: "⋮"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 22
                color: Style.inkSoft
            }
        }
    }
}
