pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Window

// The app's window: the main screen and every panel live under "MainCanvas", panels made at
// run time (tutorials, rows) are added there too. The controller is the object named
// "AuthController"; Settings sits on "Main Camera"; the Maya channel "Client" is the Maya
// link's (root.app.maya.client).
Window {
    id: root
    required property App app

    width: 420
    height: 860
    minimumWidth: 340
    minimumHeight: 560
    visible: true
    title: "Quorin"
    color: "#2a2c2f"

    // The automation surface the App made; the screens not yet on their feature's controller
    // still call it.
    readonly property AuthController controller: root.app.controller
    readonly property AppServices services: root.app.services

    Item {
        objectName: "Main Camera"
        Settings {
            id: appSettings
            objectName: "Settings"
            services: root.services
            screen: mainCanvas
            authController: root.controller
        }
    }

    Item {
        id: mainCanvas
        objectName: "MainCanvas"
        anchors.fill: parent

        MainScreen { controller: root.controller; settings: appSettings; maya: root.app.maya; voice: root.app.voice }
        SettingsScreen { controller: root.controller; settings: appSettings }
        Item { objectName: "PanelSigned"; anchors.fill: parent; visible: false }
        Item { objectName: "PanelPhoneSignIn"; anchors.fill: parent; visible: false }
        SignUpPanel { controller: root.controller; settings: appSettings }
        SignInPanel { controller: root.controller; settings: appSettings }
        ResetPasswordPanel { controller: root.controller; settings: appSettings }
        ChangePasswordPanel { controller: root.controller; settings: appSettings }
        LoadingCover { objectName: "LoadingPanel"; caption: "Loading your library…"; accent: appSettings.accent }
        LoadingCover { objectName: "PanelLoading"; caption: "Creating your account…"; accent: appSettings.accent }
        PopupPanel { controller: root.controller; settings: appSettings }
        LogPanel { controller: root.controller; settings: appSettings }
        ConnectPanel { maya: root.app.maya; settings: appSettings }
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
                function onNext() { root.app.maya.closeConnectTutorial() }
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
                        voiceScreen.setSource("VoiceScreen.qml", { voice: root.app.voice })
                }
            }
        }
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
        appSettings.start()
        root.controller.screen = mainCanvas
        root.controller.start()
    }
}
