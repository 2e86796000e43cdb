pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// The end of the profile tab: "Delete my account", which asks for the password again in
// "ProfileDeleteAccountPanel" before the controller deletes the account with everything in it
// (the player's records, avatar, scripts and inbox); the confirmation closes once it is gone.
Column {
    id: root
    required property PlayersBoard players
    required property Settings settings

    width: parent ? parent.width : 320
    spacing: 8

    Connections {
        target: root.players
        function onAccountDeleted() { panel.visible = false }
    }

    AppButton {
        objectName: "ProfileDeleteAccountButton"
        width: parent.width
        visible: !panel.visible
        link: true
        accent: Style.danger
        text: qsTr("Delete my account")
        Accessible.name: text
        onClicked: {
            password.text = ""
            panel.visible = true
        }
    }
    Rectangle {
        id: panel
        objectName: "ProfileDeleteAccountPanel"
        width: parent.width
        height: form.implicitHeight + 24
        visible: false
        radius: Style.radius
        color: "#fbeceb"
        border.color: Style.danger
        Column {
            id: form
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

    Connections {
        target: root.players
        function onAccountDeleted() { panel.visible = false }
    }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: qsTr("Deleting your account removes your profile, your scripts, your avatar and your inbox for good, and takes you off the leaderboard. Type your password to confirm.")
                wrapMode: Text.WordWrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.ink
            }
            AppField {
                id: password
                objectName: "ProfileDeletePassword"
                width: parent.width
                accent: Style.danger
                echoMode: TextInput.Password
                placeholderText: qsTr("Password")
                Accessible.name: placeholderText
            }
            AppButton {
                objectName: "ProfileDeleteConfirmButton"
                width: parent.width
                accent: Style.danger
                text: qsTr("Delete my account")
                enabled: password.text !== ""
                Accessible.name: text
                onClicked: root.players.deleteAccount(password.text)
            }
            AppButton {
                objectName: "ProfileDeleteCancelButton"
                width: parent.width
                link: true
                accent: "#3a3d42"
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: panel.visible = false
            }
        }
    }
}
