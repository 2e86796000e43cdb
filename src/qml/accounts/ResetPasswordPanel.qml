pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The forgot-password panel: the e-mail to send a reset link to, and the link or code of that
// mail pasted back with the new password (the embedded backend has no page for the link).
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
        text: qsTr("Reset your password")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("We will e-mail you a link to choose a new password.")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
        wrapMode: Text.WordWrap
    }
    AppField {
        objectName: "ipfResetPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("E-mail")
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
            text: qsTr("Cancel")
            onClicked: root.accounts.cancelResetPassword()
        }
        AppButton {
            objectName: "SendResetPasswordButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            text: qsTr("Send link")
            onClicked: root.accounts.sendPasswordResetEmail()
        }
    }

    Rectangle { width: parent.width; height: 1; color: Style.surfaceLine }
    Text {
        width: parent.width
        text: qsTr("Already have the mail? Paste its link or code here and choose a new password.")
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
        wrapMode: Text.WordWrap
    }
    Text {
        objectName: "ResetMailFolderText"
        width: parent.width
        visible: root.accounts.mailFolder !== ""
        text: qsTr("On this computer the mails are saved as files in %1").arg(root.accounts.mailFolder)
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: Style.inkSoft
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    AppField {
        id: resetLink
        objectName: "ipfResetLink"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("Link or code from the mail")
        onTextChanged: root.accounts.resetLink = text
        Connections {
            target: root.accounts
            function onFormChanged() { if (root.accounts.resetLink === "") resetLink.text = "" }
        }
    }
    AppField {
        id: newPassword
        objectName: "ipfResetNewPassword"
        width: parent.width
        accent: root.settings.accent
        placeholderText: qsTr("New password")
        echoMode: TextInput.Password
        onTextChanged: root.accounts.resetNewPassword = text
        Connections {
            target: root.accounts
            function onFormChanged() { if (root.accounts.resetNewPassword === "") newPassword.text = "" }
        }
    }
    AppButton {
        objectName: "FinishResetButton"
        width: parent.width
        accent: root.settings.accent
        text: qsTr("Set the new password")
        onClicked: root.accounts.finishPasswordReset()
    }
}
