pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// One public script on a player's profile: the script row of the library ("NewScriptTemplate"
// with "NameButton"/"NameText", "IconButton" and "OptionsButton"). Its name runs the script in
// Maya as the player's public script (after its preview, see ScriptPreviewPanel); its options
// open the script's menu (the library's). "ScriptChangedMark" tells that its code is no
// longer what last ran on this device.
NewScriptTemplate {
    id: root
    required property PlayersBoard players
    required property AuthController controller
    required property int index
    required property string player
    required property string category
    required property string name
    required property string description
    required property string publicClicks
    required property string documentation
    required property string video
    required property string iconUrl
    required property bool changedSinceRun

    width: ListView.view ? ListView.view.width : 320

    Text {
        objectName: "ScriptChangedMark"
        textFormat: Text.PlainText
        visible: root.changedSinceRun
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 44
        anchors.bottomMargin: 3
        text: qsTr("Changed since you last ran it")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall - 1
        font.bold: true
        color: Style.danger
    }

    function part(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === name) return c
            const found = part(c, name)
            if (found) return found
        }
        return null
    }

    Component.onCompleted: {
        if (root.iconUrl !== "") root.icon = root.iconUrl
        part(root, "NameText").text = root.name
        part(root, "NameButton").clicked.connect(function() { root.players.runScript(root.index) })
        const options = part(root, "OptionsButton")
        options.clicked.connect(function() {
            root.controller.openScriptPublicMenuPanel(options, root.description, root.name,
                                                      root.publicClicks, root.documentation,
                                                      root.video)
        })
    }
}
