pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The main screen of a signed-in user: the header, the category column with the primeset
// button, the script grid with its column slider, the nine quick buttons named after Maya's
// windows and the bottom bar.
Rectangle {
    id: root
    required property AuthController controller
    required property Settings settings
    required property Library library
    // The Maya link: the quick buttons' commands, the connection line above the bottom bar.
    property MayaLink maya: null
    // The voice commands, whose screen the Voice button opens.
    property VoiceCommands voice: null
    // The inbox, whose unread count the message button shows.
    property Inbox inbox: null
    // The connection to the server, whose line shows above the Maya one.
    property ServerConnection connection: null

    objectName: "canvas"
    anchors.fill: parent
    color: root.settings.background

    // The theme's picture of `icon` for the themed buttons.
    function themed(icon) { return root.settings.buttonImage(root.settings.theme, icon) }

    function openTab(tab) {
        root.settings.openSettings()
        tab()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Header
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            spacing: 10
            ThemedButton {
                objectName: "profileButton"
                image: root.themed("round")
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
                onClicked: root.settings.openSettings()
            }
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Quorin")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontTitle + 2
                    font.bold: true
                    color: Style.ink
                }
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Script library")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.ink
                    opacity: 0.7
                }
            }
            ThemedButton {
                objectName: "messageButton"
                image: root.themed("message")
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                onClicked: root.openTab(root.settings.openMessageSettings)
                // The unread count.
                MessageBadge {
                    objectName: "Notification"
                    unread: root.inbox ? root.inbox.unread : 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: -6
                    onClicked: root.openTab(root.settings.openMessageSettings)
                }
            }
            ThemedButton {
                objectName: "questionButton"
                image: root.themed("question")
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                Accessible.name: qsTr("Help")
                onClicked: root.openTab(root.settings.openAboutSettings)
            }
        }

        // ---- The library
        Rectangle {
            objectName: "innerCanvas"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            radius: 22
            color: root.settings.background
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "#ffffff"
                opacity: 0.28
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: qsTr("Categories")
                        textFormat: Text.PlainText
                        Layout.preferredWidth: categoryColumn.width
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontSmall
                        font.bold: true
                        font.capitalization: Font.AllUppercase
                        color: Style.ink
                        opacity: 0.75
                    }
                    Text {
                        text: qsTr("Columns")
                        textFormat: Text.PlainText
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontSmall
                        font.bold: true
                        font.capitalization: Font.AllUppercase
                        color: Style.ink
                        opacity: 0.75
                    }
                    Slider {
                        id: cellSize
                        objectName: "CellSize"
                        Layout.fillWidth: true
                        from: 1
                        to: 4
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        value: root.library.columns
                        onMoved: root.library.columns = Math.round(value)
                        background: Rectangle {
                            x: cellSize.leftPadding
                            y: cellSize.topPadding + cellSize.availableHeight / 2 - height / 2
                            width: cellSize.availableWidth
                            height: 6
                            radius: 3
                            color: Qt.rgba(1, 1, 1, 0.6)
                            Rectangle {
                                width: cellSize.visualPosition * parent.width
                                height: parent.height
                                radius: 3
                                color: root.settings.accent
                            }
                        }
                        handle: Rectangle {
                            x: cellSize.leftPadding + cellSize.visualPosition * (cellSize.availableWidth - width)
                            y: cellSize.topPadding + cellSize.availableHeight / 2 - height / 2
                            width: 22
                            height: 22
                            radius: 11
                            color: "#ffffff"
                            border.color: root.settings.accent
                            border.width: 3
                        }
                    }
                    Text {
                        objectName: "ColumnsValue"
                        text: Math.round(cellSize.value)
                        textFormat: Text.PlainText
                        Layout.preferredWidth: 16
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontBody
                        font.bold: true
                        color: Style.ink
                    }
                    // The slider sets the most columns; a narrow window shows fewer, and says so.
                    Text {
                        objectName: "ColumnsFitNote"
                        visible: scripts.columns < root.library.columns
                        text: qsTr("%1 fit here").arg(scripts.columns)
                        textFormat: Text.PlainText
                        Accessible.name: text
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontSmall
                        color: Style.ink
                        opacity: 0.7
                    }
                }

                // Searches the whole library as it is typed (every category, the default set
                // and the maker's set); the arrows move the selection, Return runs the selected
                // hit, Ctrl+F comes here. Picking a category ends the search.
                AppField {
                    id: scriptSearch
                    objectName: "ScriptSearchField"
                    Layout.fillWidth: true
                    Layout.leftMargin: categoryColumn.width + 10
                    implicitHeight: 38
                    accent: root.settings.accent
                    placeholderText: qsTr("Search all scripts (Ctrl+F)")
                    Accessible.name: qsTr("Search all scripts")
                    onTextChanged: root.library.filterScripts(text)
                    Connections {
                        target: root.library
                        function onSearchTextChanged() {
                            if (root.library.searchText === "") scriptSearch.text = ""
                        }
                    }
                    Keys.onUpPressed: root.library.moveScriptSelection(-1)
                    Keys.onDownPressed: root.library.moveScriptSelection(1)
                    Keys.onReturnPressed: root.library.runSelectedScript()
                    Keys.onEnterPressed: root.library.runSelectedScript()
                    Shortcut {
                        sequence: StandardKey.Find
                        onActivated: scriptSearch.forceActiveFocus()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 10

                    // The primeset button, then one button per category; a tap lists its scripts.
                    // Narrower in a narrow window, so that the grid keeps room for a readable row.
                    ColumnLayout {
                        id: categoryColumn
                        Layout.preferredWidth: Math.round(Math.max(96, Math.min(128, (parent.width - 10) * 0.32)))
                        Layout.fillWidth: false
                        Layout.fillHeight: true
                        spacing: 6
                        NewCategoryTemplate {
                            objectName: "PrimesetCategoryButton"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 38
                            label: qsTr("Primeset")
                            image: root.settings.buttonImage(root.settings.theme, "rectangle")
                            selected: root.library.primesetListed
                            onClicked: root.library.updateVelmoraCategory()
                        }
                        ListView {
                            id: categories
                            objectName: "categoryScrollView"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            spacing: 6
                            model: root.library.categoryList
                            delegate: NewCategoryTemplate {
                                id: category
                                required property var model
                                width: categories.width
                                label: category.model.name
                                selected: category.model.selected
                                image: root.settings.buttonImage(root.settings.theme, "rectangle")
                                onClicked: root.library.getScripts(category.model.name)
                            }
                        }
                    }

                    // The listed scripts in as many columns as the slider says and the width
                    // holds (a row narrower than the library's least width cannot show its
                    // name); only the rows in view are made.
                    // The grid is laid out at the zoom's scale: zoomed in it is wider than its
                    // frame and scrolls sideways in the frame; up and down it scrolls itself.
                    Flickable {
                        id: scriptFrame
                        objectName: "scriptZoomFrame"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: width * scriptZoom.contentScale
                        contentHeight: height
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.horizontal: ScrollBar {}
                        GridView {
                            id: scripts
                            objectName: "scriptScrollView"
                            readonly property int columns: Math.min(root.library.columns, root.library.columnsFitting(scriptFrame.width))
                            readonly property real gap: 8
                            readonly property real zoom: scriptZoom.contentScale
                            width: scriptFrame.width * zoom
                            height: scriptFrame.height
                            clip: true
                            cellWidth: width / columns
                            cellHeight: (64 + gap) * zoom
                            currentIndex: root.library.scriptList.selectedRow
                            highlightFollowsCurrentItem: false
                            ScrollBar.vertical: ScrollBar {
                                parent: scriptFrame
                                anchors.top: parent.top
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                            }
                            model: root.library.scriptList
                            delegate: Item {
                                id: cell
                                required property int index
                                required property var model
                                width: scripts.cellWidth
                                height: scripts.cellHeight
                                // The rows share the width with a gap between columns, none at the edges;
                                // each is laid out at scale 1 and drawn at the zoom's.
                                NewScriptTemplate {
                                    id: scriptRow
                                    // Row k starts k * (width + gap) from the left: k * gap / columns into its cell.
                                    x: (cell.index % scripts.columns) * scripts.gap / scripts.columns * scripts.zoom
                                    width: (scriptFrame.width - (scripts.columns - 1) * scripts.gap) / scripts.columns
                                    height: 64
                                    scale: scripts.zoom
                                    transformOrigin: Item.TopLeft
                                    name: cell.model.name
                                    place: cell.model.place
                                    icon: cell.model.icon.toString() !== "" ? cell.model.icon : "images/script.svg"
                                    selected: cell.model.selected
                                    onRun: root.library.runScript(cell.index)
                                    // The maker's scripts' menu opens at the button, an own script's at its row.
                                    onMenu: (button) => root.library.openScriptMenu(cell.index, cell.model.primeset ? button : scriptRow)
                                }
                            }
                            // Return runs the selected row: it is kept in view.
                            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, GridView.Contain)
                            // The place of an empty list says why it is empty.
                            Column {
                                objectName: "ScriptListEmptyNote"
                                visible: scripts.count === 0
                                width: scripts.width
                                y: 40
                                spacing: 8
                                Image {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    source: "images/script.svg"
                                    width: 56
                                    height: 56
                                    opacity: 0.55
                                }
                                Text {
                                    objectName: "ScriptListEmptyText"
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.WordWrap
                                    text: root.library.emptyText
                                    font.family: Style.fontFamily
                                    font.pixelSize: Style.fontBody
                                    color: Style.ink
                                    opacity: 0.7
                                }
                            }
                        }
                        PinchableScrollRect {
                            id: scriptZoom
                            objectName: "scriptZoom"
                            parent: scriptFrame
                            anchors.fill: parent
                            flickable: scripts
                            horizontal: scriptFrame
                        }
                    }
                }

                Text {
                    text: root.library.quickScripts.length > 0 ? qsTr("Maya windows and your scripts") : qsTr("Maya windows")
                    textFormat: Text.PlainText
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                    color: Style.ink
                    opacity: 0.75
                }
                Flickable {
                    id: quickFlick
                    Layout.fillWidth: true
                    Layout.preferredHeight: 86
                    contentWidth: quick.width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    // The row is wider than the window at its default width: a bar shows
                    // where it is, and the arrows at its edges scroll it by a page.
                    ScrollBar.horizontal: ScrollBar {
                        objectName: "QuickButtonsScrollBar"
                        policy: quickFlick.contentWidth > quickFlick.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                        height: 4
                    }
                    component EdgeArrow: AbstractButton {
                        id: edge
                        property bool atRight
                        z: 2
                        parent: quickFlick
                        width: 30
                        height: quickFlick.height - 6
                        x: atRight ? quickFlick.width - width : 0
                        onClicked: quickScroll.scrollTo(quickFlick.contentX + (atRight ? 1 : -1) * quickFlick.width * 0.8)
                        background: Rectangle {
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: edge.atRight ? "#00ffffff" : "#ddf7f6f2" }
                                GradientStop { position: 1; color: edge.atRight ? "#ddf7f6f2" : "#00ffffff" }
                            }
                        }
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: edge.atRight ? "›" : "‹"
                            horizontalAlignment: edge.atRight ? Text.AlignRight : Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 30
                            font.bold: true
                            color: Style.ink
                        }
                    }
                    EdgeArrow { objectName: "QuickButtonsMoreRight"; atRight: true; visible: !quickFlick.atXEnd }
                    EdgeArrow { objectName: "QuickButtonsMoreLeft"; atRight: false; visible: !quickFlick.atXBeginning }
                    NumberAnimation {
                        id: quickScroll
                        target: quickFlick
                        property: "contentX"
                        duration: 220
                        easing.type: Easing.OutCubic
                        function scrollTo(x) {
                            stop()
                            from = quickFlick.contentX
                            quickScroll.to = Math.max(0, Math.min(x, quickFlick.contentWidth - quickFlick.width))
                            start()
                        }
                    }
                    Row {
                        id: quick
                        spacing: 8
                        Repeater {
                            // Each button's name, caption and the Maya window it opens.
                            model: [
                                ["outlinerButton", "Outliner", "Outliner"],
                                ["graphEditorButton", "Graph Editor", "GraphEditor"],
                                ["hypershadeButton", "Hypershade", "Hypershade"],
                                ["nodeEditorButton", "Node Editor", "NodeEditor"],
                                ["dopeSheetButton", "Dope Sheet", "DopeSheet"],
                                ["traxEditorButton", "Trax Editor", "TraxEditor"],
                                ["modelingToolkitButton", "Modeling Toolkit", "ModelingToolkit"],
                                ["scriptEditorButton", "Script Editor", "ScriptEditor"],
                                ["renderSettingsButton", "Render Settings", "RenderSettings"]
                            ]
                            delegate: ThemedButton {
                                required property var modelData
                                objectName: modelData[0]
                                image: root.themed("square")
                                width: 70
                                height: 78
                                caption: modelData[1]
                                captionSize: 10
                                Accessible.name: modelData[1]
                                onClicked: root.maya.sendShortCommand(modelData[2])
                                // A drawing of the window it opens.
                                Image {
                                    objectName: "QuickButtonIcon"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 12
                                    width: 32
                                    height: 32
                                    source: "images/Quick/" + modelData[2] + ".svg"
                                    sourceSize: Qt.size(64, 64)
                                }
                            }
                        }
                        // The artist's own scripts, put here from a script's menu as on a
                        // Maya shelf: a tap runs one, a long press takes it off the row.
                        Repeater {
                            model: root.library.quickScripts
                            delegate: ThemedButton {
                                id: quickScript
                                required property var modelData
                                required property int index
                                objectName: "QuickScriptButton"
                                image: root.themed("square")
                                width: 70
                                height: 78
                                caption: modelData.name
                                captionSize: 10
                                Accessible.name: qsTr("Run %1").arg(modelData.name)
                                Accessible.description: qsTr("%1; hold to take it off the row").arg(modelData.category)
                                onClicked: root.library.runQuickScript(index)
                                onPressAndHold: root.library.removeQuickScript(index)
                                Image {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 12
                                    width: 30
                                    height: 30
                                    source: "images/script.svg"
                                    sourceSize: Qt.size(60, 60)
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- The server connection, when there is a server
        ServerStatusBar {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 8
            visible: root.connection !== null && root.connection.shown
            connection: root.connection
        }

        // ---- The Maya connection and the notices of its runs
        MayaStatusBar {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 8
            visible: root.maya !== null
            maya: root.maya
            accent: root.settings.accent
        }

        // ---- Bottom bar
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 84
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 0
            component NavButton: ThemedButton {
                Layout.fillWidth: true
                Layout.preferredHeight: 66
                Layout.alignment: Qt.AlignVCenter
                captionSize: 11
                Accessible.name: caption
            }
            NavButton {
                objectName: "listButton"
                image: root.themed("list")
                caption: qsTr("Library")
                onClicked: root.library.refreshCategories()
            }
            NavButton {
                objectName: "recordButton"
                image: root.themed("record")
                caption: qsTr("Voice")
                onClicked: root.voice.openScreen()
            }
            NavButton {
                objectName: "connectButton"
                image: root.themed("connect")
                caption: qsTr("Maya")
                onClicked: root.maya.openConnectPanel()
            }
            NavButton {
                objectName: "sceneButton"
                image: root.themed("square")
                caption: qsTr("Scene")
                onClicked: root.maya.scene.openView()
            }
            NavButton {
                objectName: "trophiesButton"
                image: root.themed("trophies")
                caption: qsTr("Leaderboard")
                onClicked: root.openTab(root.settings.openTrophiesSettings)
            }
            NavButton {
                objectName: "jobsButton"
                image: root.themed("jobs")
                caption: qsTr("Jobs")
                onClicked: root.openTab(root.settings.openJobsSettings)
            }
            NavButton {
                objectName: "refreshButton"
                image: root.themed("social")
                caption: qsTr("Social")
                onClicked: root.openTab(root.settings.openSocial)
            }
        }
    }

    // The library's menu, its panels and the script menus, over the main screen.
    LibraryPanels {
        anchors.fill: parent
        z: Layers.libraryPanel
        controller: root.controller
        settings: root.settings
        library: root.library
    }
}
