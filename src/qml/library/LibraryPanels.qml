pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The script library's panels over the main screen: the library menu (new category, delete
// category, new script, import files, restore the default scripts), the import panel and the
// drop target for script files, the add- and delete-category panels, the script menu with its
// close cover, the delete and move confirmations, the script details and the backdrop of the
// demo-reel player. Which panel is open, and what it is about, are the library's properties.
Item {
    id: root
    required property AuthController controller
    required property Settings settings
    required property Library library

    objectName: "LibraryPanels"

    component Title: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 200
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    component Note: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 200
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    component ErrorNote: Text {
        objectName: "NameErrorText"
        textFormat: Text.PlainText
        width: parent ? parent.width : 200
        visible: false
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall + 1
        color: Style.danger
    }
    component Choice: AppComboBox {
        width: parent ? parent.width : 200
        implicitHeight: Style.controlHeight
        model: []
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
    }
    component MenuEntry: AbstractButton {
        id: entry
        property string label
        Accessible.name: label
        width: parent ? parent.width : 180
        height: 44
        contentItem: Text {
            textFormat: Text.PlainText
            text: entry.label
            leftPadding: 16
            verticalAlignment: Text.AlignVCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.ink
            opacity: entry.enabled ? 1 : 0.35
        }
        background: Rectangle { color: entry.down ? "#ecebe5" : "transparent"; radius: 8 }
    }

    // ---- Script files: the import panel (at the end, over the others), and files dropped
    // onto the window
    DropArea {
        id: drop
        objectName: "ScriptDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            if (event.hasUrls && event.urls.length > 0) {
                event.accept(Qt.CopyAction)
                root.library.importScriptFiles(event.urls)
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 8
            visible: drop.containsDrag
            radius: 22
            color: "#33ffffff"
            border.color: root.settings.accent
            border.width: 3
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: qsTr("Drop .py or .mel files, or a folder, to add them")
                width: parent.width - 40
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
        }
    }

    // ---- The library menu
    AbstractButton {
        id: menuButton
        objectName: "LibraryMenuButton"
        Accessible.name: qsTr("Library menu")
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 28
        anchors.bottomMargin: 214
        width: 54
        height: 54
        onClicked: libraryMenu.visible = !libraryMenu.visible
        contentItem: Text {
            textFormat: Text.PlainText
            text: "+"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 30
            font.bold: true
            color: "#ffffff"
        }
        background: Rectangle {
            radius: width / 2
            color: menuButton.down ? Qt.darker(root.settings.accent, 1.2) : root.settings.accent
            border.color: "#ffffff"
            border.width: 2
        }
    }
    Rectangle {
        id: libraryMenu
        objectName: "LibraryMenu"
        visible: false
        anchors.right: menuButton.right
        anchors.bottom: menuButton.top
        anchors.bottomMargin: 8
        width: 220
        height: menuColumn.implicitHeight + 12
        radius: 12
        color: Style.surface
        border.color: Style.surfaceLine
        readonly property bool dismissible: true
        function dismiss() { visible = false }
        Column {
            id: menuColumn
            x: 6
            y: 6
            width: parent.width - 12
            MenuEntry {
                objectName: "NewScriptMenuButton"
                label: qsTr("New script")
                onClicked: { libraryMenu.visible = false; root.library.openNewScriptPanel() }
            }
            MenuEntry {
                objectName: "ImportScriptMenuButton"
                label: qsTr("Import files…")
                onClicked: { libraryMenu.visible = false; root.library.openImportPanel() }
            }
            MenuEntry {
                objectName: "AddCategoryMenuButton"
                label: qsTr("New category")
                onClicked: { libraryMenu.visible = false; root.library.openAddCategoryPanel() }
            }
            MenuEntry {
                objectName: "DeleteCategoryMenuButton"
                label: qsTr("Delete a category")
                onClicked: { libraryMenu.visible = false; root.library.openDeleteCategoryPanel() }
            }
            MenuEntry {
                objectName: "RefreshDefaultScriptsButton"
                label: qsTr("Restore default scripts")
                onClicked: { libraryMenu.visible = false; root.library.openRestoreDefaultsPanel() }
            }
        }
    }

    // ---- Categories
    ModalCard {
        objectName: "addCategoryPanel"
        visible: root.library.openPanel === "addCategory"
        cancelButton: addCategoryCancelButton
        accent: root.settings.accent
        Title { text: qsTr("New category") }
        AppField {
            objectName: "categoryName"
            width: parent.width
            accent: root.settings.accent
            placeholderText: qsTr("Category name")
            onTextChanged: root.library.newCategoryName = text
        }
        ErrorNote {
            text: root.library.categoryNameError
            visible: text !== ""
        }
        RowLayout {
            width: parent.width
            AppButton {
                objectName: "AddCategoryOkButton"
                Layout.fillWidth: true
                text: qsTr("Create")
                accent: root.settings.accent
                onClicked: root.library.addCategory()
            }
            AppButton {
                id: addCategoryCancelButton
            objectName: "AddCategoryCancelButton"
                text: qsTr("Cancel")
                link: true
                accent: root.settings.accent
                onClicked: root.library.closeAddCategoryPanel()
            }
        }
    }
    ModalCard {
        objectName: "deleteCategoryPanel"
        visible: root.library.openPanel === "deleteCategory"
        cancelButton: deleteCategoryCancelButton
        accent: root.settings.accent
        Title { text: qsTr("Delete a category") }
        Note {
            text: deleteChoice.currentIndex < 0
                  ? qsTr("There is no category to delete.")
                  : "“" + deleteChoice.currentText + "” and every script in it are removed, the default scripts of that name too."
        }
        Choice {
            id: deleteChoice
            objectName: "deleteCategoryName"
            model: root.library.categoryNames
            // The listed category is chosen when the panel opens.
            currentIndex: Math.max(0, model.indexOf(root.library.deleteCategoryChoice))
            onCurrentTextChanged: root.library.deleteCategoryChoice = currentText
        }
        RowLayout {
            width: parent.width
            AppButton {
                objectName: "DeleteCategoryOkButton"
                Layout.fillWidth: true
                text: qsTr("Delete")
                accent: Style.danger
                onClicked: root.library.deleteCategory()
            }
            AppButton {
                id: deleteCategoryCancelButton
            objectName: "DeleteCategoryCancelButton"
                text: qsTr("Cancel")
                link: true
                accent: root.settings.accent
                onClicked: root.library.closeDeleteCategoryPanel()
            }
        }
    }

    // ---- Restoring the default scripts asks first
    ModalCard {
        objectName: "RestoreDefaultsPanel"
        visible: root.library.openPanel === "restoreDefaults"
        cancelButton: restoreCancelButton
        accent: root.settings.accent
        Title { text: qsTr("Restore the default scripts?"); textFormat: Text.PlainText }
        Note {
            text: qsTr("The default set is copied into your library again: its scripts come back as they were shipped, over any default script of the same name. Your own scripts stay as they are.")
            textFormat: Text.PlainText
        }
        RowLayout {
            width: parent.width
            AppButton {
                objectName: "RestoreDefaultsOkButton"
                Layout.fillWidth: true
                text: qsTr("Restore")
                Accessible.name: text
                accent: root.settings.accent
                onClicked: root.library.refreshDefaultScripts()
            }
            AppButton {
                id: restoreCancelButton
                objectName: "RestoreDefaultsCancelButton"
                text: qsTr("Cancel")
                Accessible.name: text
                link: true
                accent: root.settings.accent
                onClicked: root.library.closeRestoreDefaultsPanel()
            }
        }
    }

    // ---- The script menu
    AbstractButton {
        objectName: "CloseMenuButton"
        anchors.fill: parent
        visible: root.library.openPanel === "scriptMenu"
        onClicked: root.library.closeScriptOptionsPanel()
    }
    // The menu of the script whose options were tapped, at its row, inside the screen.
    Rectangle {
        id: scriptMenu
        objectName: "ScriptOptionsPanel"
        readonly property var script: root.library.menuScript
        readonly property point at: root.library.menuAnchor
                                    ? root.library.menuAnchor.mapToItem(root, 0, root.library.menuAnchor.height)
                                    : Qt.point(0, 0)
        visible: root.library.openPanel === "scriptMenu"
        x: Math.max(0, Math.min(at.x, root.width - width))
        y: Math.max(0, Math.min(at.y, root.height - height))
        readonly property bool dismissible: true
        function dismiss() { root.library.closeScriptOptionsPanel() }
        width: 200
        height: optionsColumn.implicitHeight + 12
        radius: 12
        color: Style.surface
        border.color: Style.surfaceLine
        Column {
            id: optionsColumn
            x: 6
            y: 6
            width: parent.width - 12
            MenuEntry {
                objectName: "ScriptDescriptionButton"
                label: qsTr("Details")
                onClicked: root.library.openScriptDescriptionPanel(scriptMenu.script.description, scriptMenu.script.name,
                                                                   scriptMenu.script.documentation, scriptMenu.script.video,
                                                                   scriptMenu.script.user)
            }
            MenuEntry {
                objectName: "ScriptEditCodeButton"
                label: qsTr("Edit code")
                enabled: scriptMenu.script.user === "custom"  // built-in code stays as it is
                onClicked: root.library.openEditCodePanel(scriptMenu.script.name)
            }
            // A starter script's code is read in a new draft, which saves it as one's own.
            MenuEntry {
                objectName: "ScriptCopyButton"
                label: qsTr("View and copy…")
                visible: scriptMenu.script.user === "locked"
                height: visible ? 44 : 0
                onClicked: root.library.openCopyPanel(scriptMenu.script.name)
            }
            MenuEntry {
                objectName: "ScriptMoveButton"
                label: qsTr("Move to…")
                enabled: scriptMenu.script.user !== "locked"
                onClicked: root.library.showMoveScriptPanel(scriptMenu.script.name)
            }
            MenuEntry {
                objectName: "ScriptQuickRowButton"
                label: qsTr("Put on the quick row")
                onClicked: root.library.addQuickScript(scriptMenu.script.name)
            }
            MenuEntry {
                objectName: "ScriptDeleteButton"
                label: qsTr("Delete")
                onClicked: root.library.showScriptDeletePanel(scriptMenu.script.name)
            }
        }
    }

    // ---- Delete and move
    ModalCard {
        objectName: "ScriptDeletePanel"
        visible: root.library.openPanel === "deleteScript"
        cancelButton: cancelDeleteScriptButton
        accent: Style.danger
        Item {
            objectName: "Image"
            width: parent.width
            height: deleteColumn.implicitHeight
            Column {
                id: deleteColumn
                width: parent.width
                spacing: Style.spacing
                Title { objectName: "ScriptDeleteTitle"; text: root.library.deleteTitle }
                Note { objectName: "ScriptDeleteNote"; text: root.library.deleteNote }
                RowLayout {
                    width: parent.width
                    AppButton {
                        objectName: "OkDeleteScriptButton"
                        Layout.fillWidth: true
                        text: qsTr("Delete")
                        accent: Style.danger
                        onClicked: root.library.deleteScript(root.library.subjectScript)
                    }
                    AppButton {
                        id: cancelDeleteScriptButton
            objectName: "CancelDeleteScriptButton"
                        text: qsTr("Cancel")
                        link: true
                        accent: root.settings.accent
                        onClicked: root.library.closeConfirmDeleteScriptPanel()
                    }
                }
            }
        }
    }
    ModalCard {
        objectName: "ScriptMovePanel"
        visible: root.library.openPanel === "moveScript"
        cancelButton: cancelMoveCategoryButton
        accent: root.settings.accent
        Item {
            objectName: "Image"
            width: parent.width
            height: moveColumn.implicitHeight
            Column {
                id: moveColumn
                width: parent.width
                spacing: Style.spacing
                Title { text: qsTr("Move to category") }
                Choice {
                    objectName: "moveScriptDropdown"
                    model: root.library.categoryNames
                    onCurrentTextChanged: root.library.moveChoice = currentText
                }
                RowLayout {
                    width: parent.width
                    AppButton {
                        objectName: "OkMoveCategoryButton"
                        Layout.fillWidth: true
                        text: qsTr("Move")
                        accent: root.settings.accent
                        onClicked: root.library.moveScript(root.library.subjectScript)
                    }
                    AppButton {
                        id: cancelMoveCategoryButton
            objectName: "CancelMoveCategoryButton"
                        text: qsTr("Cancel")
                        link: true
                        accent: root.settings.accent
                        onClicked: root.library.closeMoveCategoryPanel()
                    }
                }
            }
        }
    }

    // ---- Details
    // An own script's details can be edited; a built-in script's links are buttons.
    ModalCard {
        id: details
        objectName: "ScriptDescriptionPanel"
        readonly property bool editable: root.library.detailsEditable
        visible: root.library.detailsOpen
        cancelButton: scriptDescriptionCloseButton
        accent: root.settings.accent
        Title { objectName: "ScriptDescriptionTitle"; text: root.library.detailsTitle }
        Note { text: qsTr("Description") }
        ScrollView {
            width: parent.width
            height: 110
            TextArea {
                objectName: "ScriptDescriptionText"
                textFormat: TextEdit.PlainText
                text: root.library.detailsDescription
                onTextChanged: if (root.library.detailsDescription !== text) root.library.detailsDescription = text
                wrapMode: TextEdit.Wrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.ink
                background: Rectangle { radius: 12; color: "#ffffff"; border.color: Style.surfaceLine }
            }
        }
        AppField {
            objectName: "ScriptDocumentationText"
            visible: details.editable
            text: root.library.detailsDocumentation
            onTextChanged: if (root.library.detailsDocumentation !== text) root.library.detailsDocumentation = text
            width: parent.width
            accent: root.settings.accent
            placeholderText: qsTr("Documentation link")
        }
        AppField {
            objectName: "ScriptDemoLinkText"
            visible: details.editable
            text: root.library.detailsVideo
            onTextChanged: if (root.library.detailsVideo !== text) root.library.detailsVideo = text
            width: parent.width
            accent: root.settings.accent
            placeholderText: qsTr("Demo video link")
        }
        AppToggle {
            objectName: "ScriptDescriptionToggle"
            enabled: details.editable
            checked: root.library.detailsPublic
            onCheckedChanged: if (root.library.detailsPublic !== checked) root.library.detailsPublic = checked
            width: parent.width
            accent: root.settings.accent
            text: qsTr("Public: listed on your profile")
        }
        RowLayout {
            width: parent.width
            AppButton {
                objectName: "ScriptViewDocumentationButton"
                Layout.fillWidth: true
                text: qsTr("Documentation")
                accent: root.settings.accent
                visible: !details.editable
                enabled: root.library.detailsDocumentation !== ""
                onClicked: root.library.openLink(root.library.detailsDocumentation)
            }
            AppButton {
                objectName: "ScriptWatchDemoButton"
                Layout.fillWidth: true
                text: qsTr("Watch demo")
                accent: root.settings.accent
                visible: !details.editable
                enabled: root.library.detailsVideo !== ""
                onClicked: root.library.openProfileDemoReelPanel(root.library.detailsVideo)
            }
        }
        RowLayout {
            width: parent.width
            AppButton {
                objectName: "ScriptDescriptionSaveButton"
                Layout.fillWidth: true
                text: qsTr("Save")
                accent: root.settings.accent
                onClicked: root.library.saveScriptDescriptionPanel()
            }
            AppButton {
                id: scriptDescriptionCloseButton
            objectName: "ScriptDescriptionCloseButton"
                text: qsTr("Close")
                link: true
                accent: root.settings.accent
                onClicked: root.library.closeScriptDescriptionPanel()
            }
        }
    }

    // ---- The demo-reel player over its backdrop
    Rectangle {
        objectName: "VideoDemoPanel"
        anchors.fill: parent
        visible: root.library.demoReel !== ""
        z: Layers.demoReel
        color: "#e6141517"
        MouseArea { anchors.fill: parent }
        VideoPlayerTemplate {
            anchors.fill: parent
            library: root.library
        }
    }

    ImportPanel {
        library: root.library
        settings: root.settings
    }
}
