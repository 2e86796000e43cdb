pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The change-password panel: the new password, typed twice.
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
        objectName: "ipfNewPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "New password"
        echoMode: TextInput.Password
    }
    AppField {
        objectName: "ipfConfirmPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "Repeat the new password"
        echoMode: TextInput.Password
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
