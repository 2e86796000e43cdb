pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// A four-facing avatar with its turn buttons ("LeftButton" and "RightButton") under it.
// `facing` is the owner's counter; the buttons ask the owner to turn it.
Column {
    id: root
    property alias appearance: facings.appearance
    property alias facing: facings.facing
    property alias avatarWidth: facings.width
    property alias avatarHeight: facings.height
    property string namePrefix  // "" or e.g. "SettingsAvatar": the views' and buttons' objectNames
    signal turnLeft()
    signal turnRight()

    spacing: 4

    AvatarFacings {
        id: facings
        namePrefix: root.namePrefix
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96
        height: 144
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        component Turn: AppButton {
            implicitWidth: 44
            implicitHeight: 32
            accent: "#5b6b7c"
        }
        Turn {
            objectName: root.namePrefix + "LeftButton"
            text: "‹"
            Accessible.name: qsTr("Turn left")
            onClicked: root.turnLeft()
        }
        Turn {
            objectName: root.namePrefix + "RightButton"
            text: "›"
            Accessible.name: qsTr("Turn right")
            onClicked: root.turnRight()
        }
    }
}
