pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The change-password panel: the current password, which proves the session again, and the
// new one, typed twice; a change that fails says why under the fields.
ModalCard {
    id: root
    required property AuthController controller
    required property Settings settings

    objectName: "PanelChangePassword"
    cancelButton: cancelChange
    accent: settings.accent

    Text {
        text: "Change password"
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    AppField {
        objectName: "ipfCurrentPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "Current password"
        echoMode: TextInput.Password
        Accessible.name: placeholderText
    }
    AppField {
        objectName: "ipfNewPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "New password"
        echoMode: TextInput.Password
        Accessible.name: placeholderText
    }
    AppField {
        objectName: "ipfConfirmPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "Repeat the new password"
        echoMode: TextInput.Password
        Accessible.name: placeholderText
    }
    Text {
        objectName: "txtChangePasswordError"
        width: parent.width
        visible: text !== ""
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.danger
        wrapMode: Text.WordWrap
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            id: cancelChange
            objectName: "CancelChangePasswordButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: "Cancel"
            onClicked: root.controller.CancelChangePassword_Click()
        }
        AppButton {
            objectName: "SetPasswordButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: "Change"
            onClicked: root.controller.SetPassword()
        }
    }
}
