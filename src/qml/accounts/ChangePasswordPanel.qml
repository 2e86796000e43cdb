pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The change-password panel: the current password, which proves the session again, and the
// new one, typed twice; a change that fails says why under the fields.
ModalCard {
    id: root
    required property Accounts accounts
    required property Settings settings

    objectName: "PanelChangePassword"
    visible: root.accounts.changePasswordShown
    // Every opening starts from empty fields.
    onVisibleChanged: if (visible) {
        current.clear()
        next.clear()
        again.clear()
    }
    cancelButton: cancelChange
    accent: settings.accent

    Text {
        textFormat: Text.PlainText
        text: qsTr("Change password")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    AppField {
        id: current
        objectName: "ipfCurrentPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("Current password")
        echoMode: TextInput.Password
        onTextChanged: root.accounts.currentPassword = text
    }
    AppField {
        id: next
        objectName: "ipfNewPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("New password")
        echoMode: TextInput.Password
        onTextChanged: root.accounts.newPassword = text
    }
    AppField {
        id: again
        objectName: "ipfConfirmPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("Repeat the new password")
        echoMode: TextInput.Password
        onTextChanged: root.accounts.confirmPassword = text
    }
    Text {
        objectName: "txtChangePasswordError"
        textFormat: Text.PlainText
        text: root.accounts.changePasswordError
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
            text: qsTr("Cancel")
            onClicked: root.accounts.cancelChangePassword()
        }
        AppButton {
            objectName: "SetPasswordButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: qsTr("Change")
            onClicked: root.accounts.changePassword()
        }
    }
}
