pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.folderlistmodel

// The import panel: a folder's sub-folders and its .py and .mel files, each file with its size
// and its date in the user's locale. It opens in Maya's scripts folder (or the home folder); a
// tap on a folder opens it, files are ticked, and "Add" hands the ticked files, or the whole
// folder, to the library, which shows them as drafts one after the other and sums up what it
// added and refused.
Item {
    id: root
    required property Library library
    required property Settings settings

    objectName: "ImportFileDialog"
    anchors.fill: parent
    visible: root.library.openPanel === "import"
    readonly property bool dismissible: true
    function dismiss() { root.library.closeImportPanel() }

    // The folder shown and the files ticked in it (their addresses).
    property url folder: root.library.importFolder
    property var ticked: []
    function toggle(url) {
        const at = root.ticked.indexOf(url)
        const next = root.ticked.slice()
        if (at < 0) next.push(url); else next.splice(at, 1)
        root.ticked = next
    }
    function openFolder(url) {
        root.folder = url
        root.ticked = []
    }
    onVisibleChanged: if (visible) root.ticked = []

    FolderListModel {
        id: files
        folder: root.folder
        nameFilters: ["*.py", "*.mel"]
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortCaseSensitive: false
    }

    Rectangle {
        anchors.fill: parent
        color: Style.scrim
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 460)
        height: Math.min(parent.height - 2 * Style.margin, 620)
        radius: Style.radius + 4
        color: Style.surface
        Rectangle {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * parent.radius
            height: 4
            color: root.settings.accent
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Style.margin
            spacing: Style.spacing

            Text {
                text: qsTr("Import scripts")
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
            // Where the list is, with the way up and to the two usual places.
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                AppButton {
                    objectName: "ImportUpButton"
                    text: "↑"
                    implicitWidth: 44
                    Accessible.name: qsTr("Up one folder")
                    accent: root.settings.accent
                    enabled: files.parentFolder.toString() !== ""
                    onClicked: root.openFolder(files.parentFolder)
                }
                Text {
                    objectName: "ImportFolderText"
                    Layout.fillWidth: true
                    text: decodeURIComponent(root.folder.toString().replace(/^file:\/\//, ""))
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall + 1
                    color: Style.inkSoft
                }
                AppButton {
                    objectName: "ImportStartFolderButton"
                    link: true
                    text: root.library.importFolder.toString().endsWith("/scripts") ? qsTr("Maya scripts") : qsTr("Home")
                    Accessible.name: text
                    accent: root.settings.accent
                    onClicked: root.openFolder(root.library.importFolder)
                }
            }
            Text {
                objectName: "ImportFilterText"
                Layout.fillWidth: true
                text: qsTr("Showing folders and Maya scripts (.py and .mel files). Tap a folder to open it; tick the files to add.")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall
                color: Style.inkSoft
            }
            ListView {
                id: list
                objectName: "ImportFileList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 2
                model: files
                ScrollBar.vertical: ScrollBar {}
                delegate: AbstractButton {
                    id: entry
                    required property string fileName
                    required property url fileUrl
                    required property bool fileIsDir
                    required property int fileSize
                    required property date fileModified
                    readonly property bool isTicked: root.ticked.indexOf(entry.fileUrl) >= 0
                    objectName: "ImportEntry"
                    width: list.width
                    height: 48
                    Accessible.name: entry.fileName
                    onClicked: entry.fileIsDir ? root.openFolder(entry.fileUrl) : root.toggle(entry.fileUrl)
                    background: Rectangle {
                        radius: 8
                        color: entry.isTicked ? Qt.lighter(root.settings.accent, 1.6) : entry.down ? "#efeee8" : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            // A folder is drawn: a tab over a body in the theme's colour.
                            Rectangle {
                                visible: entry.fileIsDir
                                x: 2; y: 4; width: 10; height: 5; radius: 2
                                color: Qt.darker(root.settings.accent, 1.2)
                            }
                            Rectangle {
                                visible: entry.fileIsDir
                                x: 2; y: 7; width: 20; height: 14; radius: 3
                                color: root.settings.accent
                            }
                            Text {
                                visible: !entry.fileIsDir
                                anchors.centerIn: parent
                                text: entry.isTicked ? "☑" : "☐"
                                textFormat: Text.PlainText
                                font.pixelSize: 18
                                color: Style.ink
                            }
                        }
                        // The name above, the size and the date below: nothing shares a line.
                        Column {
                            Layout.fillWidth: true
                            Text {
                                width: parent.width
                                text: entry.fileName
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontBody
                                color: Style.ink
                            }
                            Text {
                                objectName: "ImportEntryDetails"
                                width: parent.width
                                text: (entry.fileIsDir ? qsTr("Folder") : Qt.locale().formattedDataSize(entry.fileSize))
                                      + " · " + entry.fileModified.toLocaleString(Qt.locale(), Locale.ShortFormat)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontSmall
                                color: Style.inkSoft
                            }
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    width: parent.width
                    visible: list.count === 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("No folder and no Maya script here.")
                    textFormat: Text.PlainText
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    color: Style.inkSoft
                }
            }
            // Ticked files, or the whole folder's scripts; Cancel.
            Flow {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                spacing: Style.spacing
                AppButton {
                    objectName: "ImportAddButton"
                    text: root.ticked.length > 0 ? qsTr("Add %1 ticked").arg(root.ticked.length) : qsTr("Add ticked")
                    Accessible.name: text
                    accent: root.settings.accent
                    enabled: root.ticked.length > 0
                    onClicked: root.library.importScriptFiles(root.ticked)
                }
                AppButton {
                    objectName: "ImportFolderButton"
                    text: qsTr("Add the whole folder")
                    Accessible.name: text
                    accent: root.settings.accent
                    onClicked: root.library.importScriptFiles([root.folder])
                }
                AppButton {
                    objectName: "ImportCancelButton"
                    link: true
                    text: qsTr("Cancel")
                    Accessible.name: text
                    accent: root.settings.accent
                    onClicked: root.library.closeImportPanel()
                }
            }
        }
    }
}
