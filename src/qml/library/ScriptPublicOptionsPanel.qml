pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The menu of a script of the maker's set, at its row: its documentation, its video, its
// description, and "CloseButton".
Rectangle {
    id: root
    objectName: "ScriptPublicOptionsPanel"
    required property Library library
    readonly property var script: library.publicScript
    readonly property point at: library.menuAnchor && parent
                                ? library.menuAnchor.mapToItem(parent, 0, library.menuAnchor.height)
                                : Qt.point(0, 0)
    visible: library.publicMenuOpen
    x: parent ? Math.max(0, Math.min(at.x, parent.width - width)) : 0
    y: parent ? Math.max(0, Math.min(at.y, parent.height - height)) : 0
    readonly property bool dismissible: true  // Escape: as its Close entry
    function dismiss() { closeEntry.clicked() }

    width: 200
    height: column.implicitHeight + 12
    radius: 12
    color: Style.surface
    border.color: Style.surfaceLine

    component Entry: AppButton {
        width: parent ? parent.width : 180
        link: true
    }
    Column {
        id: column
        x: 6
        y: 6
        width: parent.width - 12
        Entry {
            objectName: "VelmoraDocumentationButton"
            text: qsTr("Documentation")
            onClicked: root.library.openLink(root.script.documentation)
        }
        Entry {
            objectName: "VelmoraScriptVideoButton"
            text: qsTr("Video")
            onClicked: root.library.openProfileDemoReelPanel(root.script.video)
        }
        Entry {
            objectName: "VelmoraDescriptionButton"
            text: qsTr("Description")
            onClicked: root.library.openScriptPublicDescriptionPanel(root.script.description, root.script.name,
                                                                     root.script.clicks, null)
        }
        Entry {
            id: closeEntry
            objectName: "CloseButton"
            text: qsTr("Close")
            onClicked: root.library.closeScriptPublicMenu()
        }
    }
}
