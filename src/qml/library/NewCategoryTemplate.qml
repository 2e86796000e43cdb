import QtQuick

// Template of a category button: the theme's "rectangle" picture with the category's name
// in its child "Text". Tapping is bound by the code that makes the button.
ThemedButton {
    id: root
    objectName: "NewCategoryTemplate"
    property alias label: text.text

    width: parent ? parent.width : 120
    height: 38
    Text {
        id: text
        objectName: "Text"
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
