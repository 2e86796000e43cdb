pragma ComponentBehavior: Bound
import QtQuick
import QtQuick3D
import Quorin

// Maya's objects in 3D: one instanced box per object, red when selected. A click selects an
// object (Control toggles it), a drag from empty space selects what its rectangle holds, and
// the selection goes back to Maya. The right button (or Alt) orbits, the middle one pans, the
// wheel and two fingers zoom. The bar on top says what the view shows, refreshes and closes.
Rectangle {
    id: root
    required property SceneView scene
    property color accent: "#e8b828"

    objectName: "SceneScreen"
    color: "#1d1f24"

    View3D {
        id: view
        objectName: "SceneView3D"
        anchors.fill: parent
        camera: camera
        environment: SceneEnvironment {
            clearColor: "#2a2d33"
            backgroundMode: SceneEnvironment.Color
        }
        PerspectiveCamera {
            id: camera
            position: root.scene.cameraPosition
            rotation: root.scene.cameraRotation
            fieldOfView: root.scene.fieldOfView
            clipNear: root.scene.clipNear
            clipFar: root.scene.clipFar
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-50, -30, 0)
            brightness: 1.0
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(30, 150, 0)
            brightness: 0.45
        }
        Model {
            objectName: "SceneBoxes"
            source: "#Cube"
            instancing: root.scene.instances
            materials: DefaultMaterial { diffuseColor: "#e6e6e6" }
        }
    }

    SceneInputArea {
        objectName: "SceneInput"
        anchors.fill: parent
        scene: root.scene
    }

    // The selection rectangle while a drag selects.
    Rectangle {
        objectName: "SceneSelectionBox"
        visible: root.scene.selecting
        x: root.scene.selectionBox.x
        y: root.scene.selectionBox.y
        width: root.scene.selectionBox.width
        height: root.scene.selectionBox.height
        color: Qt.rgba(0.4, 0.7, 1, 0.18)
        border.color: "#7fb6ff"
        border.width: 1
    }

    // The name of the object under the pointer.
    Rectangle {
        objectName: "SceneHoverLabel"
        visible: root.scene.hoveredName !== ""
        x: Math.min(root.scene.hoveredPoint.x + 12, root.width - width - 4)
        y: Math.max(root.scene.hoveredPoint.y - height - 8, 4)
        width: hoverText.implicitWidth + 14
        height: hoverText.implicitHeight + 8
        radius: 6
        color: "#e6303236"
        Text {
            id: hoverText
            objectName: "SceneHoverText"
            anchors.centerIn: parent
            text: root.scene.hoveredName
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            Accessible.name: text
        }
    }

    // The bar: what the view shows, and its buttons.
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 48
        color: "#cc15171b"
        Text {
            objectName: "SceneStatusText"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: refresh.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.scene.status
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#ffffff"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            Accessible.name: text
        }
        AppButton {
            id: refresh
            objectName: "SceneRefreshButton"
            anchors.right: close.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Refresh")
            Accessible.name: text
            onClicked: root.scene.refresh()
        }
        AppButton {
            id: close
            objectName: "SceneCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Close")
            Accessible.name: text
            onClicked: root.scene.closeView()
        }
    }
}
