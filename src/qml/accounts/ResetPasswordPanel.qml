pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The forgot-password panel: the e-mail to send a reset link to.
ModalCard {
    id: root
    required property Accounts accounts
    required property Settings settings

    objectName: "PanelResetPassword"
    visible: root.accounts.resetPasswordShown
    cancelButton: cancelReset
    accent: settings.accent

    Text {
        textFormat: Text.PlainText
        text: "Reset your password"
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: "We will e-mail you a link to choose a new password."
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
        wrapMode: Text.WordWrap
    }
    AppField {
        objectName: "ipfResetPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: "E-mail"
        onTextChanged: root.accounts.resetEmail = text
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            id: cancelReset
            objectName: "CancelResetPasswordButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: "Cancel"
            onClicked: root.accounts.cancelResetPassword()
        }
        AppButton {
            objectName: "SendResetPasswordButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: "Send link"
            onClicked: root.accounts.sendPasswordResetEmail()
        }
    }
}
