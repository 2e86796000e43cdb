import QtQuick

// The app's mark: a rounded tile in the theme's accent with a ring and a tail.
Item {
    id: root
    property color accent: "#e8b828"
    implicitWidth: 84
    implicitHeight: 84

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 4
        radius: width * 0.26
        color: "#000000"
        opacity: 0.15
    }
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 4
        radius: width * 0.26
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(root.accent, 1.25) }
            GradientStop { position: 1; color: Qt.darker(root.accent, 1.15) }
        }
        Rectangle {
            id: ring
            width: parent.width * 0.52
            height: width
            radius: width / 2
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -parent.height * 0.02
            color: "transparent"
            border.color: "#ffffff"
            border.width: parent.width * 0.09
        }
        Rectangle {
            width: parent.width * 0.09
            height: parent.width * 0.24
            radius: width / 2
            color: "#ffffff"
            rotation: -45
            x: ring.x + ring.width * 0.78
            y: ring.y + ring.height * 0.62
        }
    }
}
