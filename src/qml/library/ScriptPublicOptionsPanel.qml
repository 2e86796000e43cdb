pragma ComponentBehavior: Bound
import QtQuick

// Template of the menu of a public script or a script of the maker's set: its documentation,
// its video, its description, and "CloseButton". The code that opens it binds the entries.
Rectangle {
    id: root
    objectName: "ScriptPublicOptionsPanel"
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
        Entry { objectName: "VelmoraDocumentationButton"; text: "Documentation" }
        Entry { objectName: "VelmoraScriptVideoButton"; text: "Video" }
        Entry { objectName: "VelmoraDescriptionButton"; text: "Description" }
        Entry { id: closeEntry; objectName: "CloseButton"; text: "Close" }
    }
}
