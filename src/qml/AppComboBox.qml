pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// A drop-down of choices, each shown as plain text (a category's name is the player's own
// text, never markup).
ComboBox {
    id: root

    delegate: ItemDelegate {
        id: choice
        required property int index
        required property var model
        required property var modelData
        width: ListView.view ? ListView.view.width : root.width
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled
        contentItem: Text {
            text: !root.textRole ? choice.modelData
                  : Array.isArray(root.model) ? choice.modelData[root.textRole]
                  : choice.model[root.textRole]
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font.family: root.font.family
            font.pixelSize: root.font.pixelSize
            font.weight: root.currentIndex === choice.index ? Font.DemiBold : Font.Normal
            color: Style.ink
        }
    }
}
