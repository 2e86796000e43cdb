pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Window

// The app's window: the main screen and every panel live under "MainCanvas", panels made at
// run time (rows) are added there too. The controller is the object named "AuthController";
// the Maya channel sits on "Main Camera".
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
    readonly property Settings settings: root.app.settings

    Item {
        objectName: "Main Camera"
        Client {
            id: mayaClient
            objectName: "Client"
            services: root.services
            controller: root.controller
            screen: mainCanvas
        }
    }

    Item {
        id: mainCanvas
        objectName: "MainCanvas"
        anchors.fill: parent

        MainScreen { controller: root.controller; settings: root.settings; client: mayaClient }
        SettingsScreen {
            controller: root.controller
            settings: root.settings
            accounts: root.app.accounts
            notices: root.app.notices
            tutorials: root.app.tutorials
        }
        Item { objectName: "PanelSigned"; anchors.fill: parent; visible: false }
        Item { objectName: "PanelPhoneSignIn"; anchors.fill: parent; visible: false }
        SignUpPanel { accounts: root.app.accounts; tutorials: root.app.tutorials; settings: root.settings }
        SignInPanel { accounts: root.app.accounts; settings: root.settings }
        ResetPasswordPanel { accounts: root.app.accounts; settings: root.settings }
        ChangePasswordPanel { accounts: root.app.accounts; settings: root.settings }
        LoadingCover { objectName: "LoadingPanel"; caption: "Loading your library…"; accent: root.settings.accent }
        LoadingCover {
            objectName: "PanelLoading"
            caption: "Creating your account…"
            accent: root.settings.accent
            visible: root.app.accounts.creatingAccount
        }
        PopupPanel { notices: root.app.notices; settings: root.settings }
        LogPanel { notices: root.app.notices; settings: root.settings }
        ConnectPanel { controller: root.controller; client: mayaClient; settings: root.settings }
        TabTutorials { settings: root.settings; canvas: mainCanvas }
        BasicTutorial { tutorials: root.app.tutorials; canvas: mainCanvas }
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
        mayaClient.start()
    }
}
