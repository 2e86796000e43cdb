import QtQuick
import Quorin
import QtQuick.Window

// The app's window: the main screen and every panel live under "MainCanvas", panels made at
// run time (rows) are added there too. The controller is the object named "AuthController";
// the Maya channel "Client" is the Maya link's (root.app.maya.client).
Window {
    id: root
    required property App app

    width: 420
    height: 860
    minimumWidth: 340
    minimumHeight: 560
    visible: true
    title: qsTr("Quorin")
    color: "#2a2c2f"

    // The automation surface the App made; the screens not yet on their feature's controller
    // still call it.
    readonly property AuthController controller: root.app.controller
    readonly property AppServices services: root.app.services
    readonly property Settings settings: root.app.settings

    Item { objectName: "Main Camera" }
    // Notifications of arrived messages are for while the window is not the active one.
    Binding { target: root.settings; property: "windowActive"; value: root.active }
    // The texts follow the language chosen in the settings, or the system's; a change reloads
    // the translation and redraws every text.
    Binding { target: Qt; property: "uiLanguage"; value: root.settings.uiLanguage }

    Item {
        id: mainCanvas
        objectName: "MainCanvas"
        anchors.fill: parent

        MainScreen { controller: root.controller; settings: root.settings; maya: root.app.maya; voice: root.app.voice; inbox: root.app.inbox; library: root.app.library; connection: root.app.connection }
        LazyPanel {
            needed: root.settings.screenShown
            sourceComponent: SettingsScreen {
                app: root.app
                controller: root.controller
                settings: root.settings
                accounts: root.app.accounts
                notices: root.app.notices
                tutorials: root.app.tutorials
                profile: root.app.profile
            }
        }
        LazyPanel {
            z: Layers.communityPanel
            needed: root.app.jobs.postingOpen
            sourceComponent: JobPanel { board: root.app.jobs; settings: root.settings }
        }
        LazyPanel {
            z: Layers.communityPanel
            needed: root.app.inbox.messageOpen
            sourceComponent: MessagePanel { inbox: root.app.inbox; settings: root.settings }
        }
        PlayerProfilePanel {
            players: root.app.players
            controller: root.controller
            settings: root.settings
            avatars: root.app.avatars
        }
        ScriptPreviewPanel { preview: root.app.players.preview; z: Layers.confirm }
        LazyPanel {
            z: Layers.duel
            needed: root.app.duels.open
            sourceComponent: DuelPanel { duels: root.app.duels; settings: root.settings }
        }
        // Made only while shown: its "NextTutButton" is the only one on screen then.
        Loader {
            id: profileTutorial
            anchors.fill: parent
            z: Layers.tutorial
            active: root.app.players.profileTutorial
            source: "ProfileTutorialPanel.qml"
            Connections {
                target: profileTutorial.item
                function onDone() { root.app.players.dismissProfileTutorial() }
            }
        }
        Item { objectName: "PanelSigned"; anchors.fill: parent; visible: false }
        Item { objectName: "PanelPhoneSignIn"; anchors.fill: parent; visible: false }
        LazyPanel {
            needed: root.app.accounts.signUpShown
            sourceComponent: SignUpPanel {
                accounts: root.app.accounts
                tutorials: root.app.tutorials
                settings: root.settings
            }
        }
        SignInPanel { accounts: root.app.accounts; settings: root.settings }
        // Over the account screens: the server is not reached (the main screen has the full line).
        Rectangle {
            objectName: "ServerOfflineBanner"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            height: offlineText.implicitHeight + 16
            radius: 12
            color: root.app.connection.state === 1 ? "#7a5a12" : "#8c2f2a"
            visible: root.app.connection.shown && root.app.connection.state !== 0
                     && (root.app.accounts.signInShown || root.app.accounts.signUpShown)
            Accessible.role: Accessible.Button
            Accessible.name: root.app.connection.line
            Text {
                id: offlineText
                objectName: "ServerOfflineText"
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                text: root.app.connection.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall + 1
                color: "#ffffff"
            }
            MouseArea { anchors.fill: parent; onClicked: root.app.connection.retryNow() }
        }
        LazyPanel {
            needed: root.app.accounts.resetPasswordShown
            sourceComponent: ResetPasswordPanel { accounts: root.app.accounts; settings: root.settings }
        }
        LazyPanel {
            needed: root.app.accounts.changePasswordShown
            sourceComponent: ChangePasswordPanel { accounts: root.app.accounts; settings: root.settings }
        }
        LoadingCover {
            id: libraryCover
            objectName: "LoadingPanel"
            caption: qsTr("Loading your library…")
            accent: root.settings.accent
            // Taps go on reaching the library while it is read again.
            blocking: false
            // Shown while the library is read again.
            Connections {
                target: root.app.library
                function onLoadingChanged() { libraryCover.visible = root.app.library.loading }
            }
        }
        LoadingCover {
            objectName: "PanelLoading"
            caption: qsTr("Creating your account…")
            accent: root.settings.accent
            visible: root.app.accounts.creatingAccount
        }
        LoadingCover { visible: root.app.players.covered; caption: qsTr("Loading the player…"); accent: root.settings.accent }
        LazyPanel {
            z: Layers.popup
            needed: root.app.notices.popupShown
            sourceComponent: PopupPanel { notices: root.app.notices; settings: root.settings }
        }
        LazyPanel {
            needed: root.app.notices.logShown
            sourceComponent: LogPanel { notices: root.app.notices; settings: root.settings }
        }
        LazyPanel {
            z: Layers.connectPanel
            needed: root.app.maya.connectPanelOpen
            sourceComponent: ConnectPanel { maya: root.app.maya; settings: root.settings }
        }
        // The connect tutorial, made while it shows (the connect panel's first opening).
        Loader {
            id: connectTutorial
            anchors.fill: parent
            z: Layers.connectOverlay
            visible: active
            active: root.app.maya.connectTutorialOpen
            source: "ConnectTutorialPanel.qml"
            Connections {
                target: connectTutorial.item
                ignoreUnknownSignals: true
                function onDone() { root.app.maya.closeConnectTutorial() }
            }
        }
        // The voice screen over the main screen, made at its first opening (the recogniser
        // loads with it) and kept.
        Loader {
            id: voiceScreen
            anchors.fill: parent
            visible: root.app.voice.screenOpen
            Connections {
                target: root.app.voice
                function onScreenOpenChanged() {
                    if (root.app.voice.screenOpen && voiceScreen.status === Loader.Null)
                        voiceScreen.setSource("VoiceScreen.qml", { voice: root.app.voice, maya: root.app.maya, settings: root.settings })
                }
            }
        }
        // The scene view over the main screen, made at its first opening (it needs OpenGL)
        // and kept.
        Loader {
            id: sceneScreen
            anchors.fill: parent
            z: Layers.sceneScreen
            visible: root.app.maya.scene.open
            Connections {
                target: root.app.maya.scene
                function onOpenChanged() {
                    if (root.app.maya.scene.open && sceneScreen.status === Loader.Null)
                        sceneScreen.setSource("SceneScreen.qml", { scene: root.app.maya.scene })
                }
            }
        }
        TabTutorials { settings: root.settings; canvas: mainCanvas }
        BasicTutorial { tutorials: root.app.tutorials; canvas: mainCanvas; accent: root.settings.accent }
        // The menu and the description of a script of the maker's set, and the question before
        // a script is saved over another of its name.
        ScriptPublicOptionsPanel { library: root.app.library; z: Layers.scriptMenu }
        LazyPanel {
            z: Layers.scriptMenu
            needed: root.app.library.publicDetailsOpen
            sourceComponent: ScriptPublicDescriptionPanel { library: root.app.library }
        }
        LazyPanel {
            z: Layers.confirm
            needed: root.app.library.replaceAsked
            sourceComponent: ReplacePanel { library: root.app.library }
        }
        // The script on its way into the library (from Maya, typed, imported, or an own
        // script's code being edited); the others wait behind it.
        LazyPanel {
            z: Layers.scriptDraft
            needed: root.app.library.draft !== null
            sourceComponent: AddScriptPanel {
                draft: root.app.library.draft
                library: root.app.library
                accent: root.settings.accent
                visible: draft !== null
            }
        }
    }

    // The avatar editor over the main screen while it is open (hiding the main screen would
    // close the settings screen under it).
    AvatarEditorScreen {
        anchors.fill: parent
        avatars: root.app.avatars
        settings: root.settings
    }

    // Escape closes the topmost dialog that can be closed: the last one drawn among the visible
    // items that say they are dismissible (a card with a cancel button, a menu, the tour).
    Shortcut {
        sequence: "Escape"
        onActivated: {
            let top = null
            const visit = item => {
                if (!item.visible) return
                if (item.dismissible === true && typeof item.dismiss === "function") top = item
                const kids = Array.from(item.children, (c, i) => ({c, i}))
                kids.sort((a, b) => a.c.z - b.c.z || a.i - b.i)
                for (const k of kids) visit(k.c)
            }
            visit(mainCanvas)
            if (top) top.dismiss()
        }
    }

    Component.onCompleted: {
        root.controller.screen = mainCanvas
        root.controller.start()
    }
}
