import QtQuick

// A category button: the theme's "rectangle" picture with the category's name in its child
// "Text"; `selected` marks the category whose scripts are listed.
ThemedButton {
    id: root
    objectName: "NewCategoryTemplate"
    property alias label: text.text
    property bool selected: false
    // The theme's picture, from the settings of the list the button sits in.
    image: parent && parent.settings ? parent.settings.buttonImage(parent.settings.theme, "rectangle") : ""

    width: parent ? parent.width : 120
    height: 38
    Accessible.name: label
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 3
        visible: root.selected
        radius: 12
        color: "transparent"
        border.color: Style.ink
        border.width: 3
    }
    Text {
        id: text
        objectName: "Text"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.rightMargin: 8
        anchors.bottomMargin: 4
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        font.bold: true
        color: "#ffffff"
        style: Text.Raised
        styleColor: "#33000000"
    }
}
