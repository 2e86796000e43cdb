pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The sign-in screen: e-mail, password, remember-me, the forgot-password link and the way to
// the sign-up screen.
Rectangle {
    id: root
    required property Accounts accounts
    required property Settings settings

    objectName: "PanelSignIn"
    anchors.fill: parent
    visible: root.accounts.signInShown
    color: Style.surface

    MouseArea { anchors.fill: parent }  // the main screen below stays untouched

    // The password of the account that signed out goes, and its address unless it is to be
    // remembered.
    Connections {
        target: root.accounts
        function onSignedOut() {
            signInPassword.text = ""
            if (!root.accounts.rememberMe) signInEmail.text = ""
        }
    }

    Rectangle {
        id: band
        objectName: "SignInBand"
        width: parent.width
        // Always ends below the app's name and tagline, which the card must not cover.
        height: column.y + tagline.y + tagline.height + 30
        color: root.settings.background
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 36
            color: Style.surface
            radius: 36
            anchors.bottomMargin: -18
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: Style.margin + 8
        anchors.rightMargin: Style.margin + 8
        anchors.topMargin: 56
        anchors.bottomMargin: Style.margin
        spacing: Style.spacing

        Logo {
            // A short window keeps its room for the form.
            visible: root.height >= 640
            accent: root.settings.accent
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            textFormat: Text.PlainText
            text: qsTr("Quorin")
            Layout.alignment: Qt.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontHeadline + 4
            font.bold: true
            color: Style.ink
        }
        Text {
            id: tagline
            objectName: "SignInTagline"
            textFormat: Text.PlainText
            text: qsTr("Your Maya scripts, one tap away")
            Layout.alignment: Qt.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: Style.inkSoft
        }
        Item { Layout.fillHeight: true; Layout.maximumHeight: 36 }

        Text {
            textFormat: Text.PlainText
            text: qsTr("Sign in")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: Style.ink
        }
        AppField {
            id: signInEmail
            objectName: "txtSignInEmail"
            Layout.fillWidth: true
            accent: root.settings.accent
            placeholderText: qsTr("E-mail")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: root.accounts.signInEmail = text
        }
        AppField {
            id: signInPassword
            objectName: "ipfSignInPwd"
            Layout.fillWidth: true
            accent: root.settings.accent
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            onTextChanged: root.accounts.signInPassword = text
            onAccepted: root.accounts.signIn()
        }
        // The link goes below the toggle when the two do not fit on one line.
        Flow {
            Layout.fillWidth: true
            Layout.preferredWidth: 0  // the column's width, whatever the row would take
            spacing: Style.spacing
            AppToggle {
                objectName: "toggleRememberMe"
                accent: root.settings.accent
                text: qsTr("Remember me")
                checked: root.accounts.rememberMe
                onCheckedChanged: root.accounts.rememberMe = checked
                onToggled: root.accounts.toggleRememberMe()
            }
            AppButton {
                objectName: "ForgotPasswordButton"
                link: true
                accent: root.settings.accent
                text: qsTr("Forgot password?")
                onClicked: root.accounts.openResetPassword()
            }
        }
        AppButton {
            objectName: "SignInButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            accent: root.settings.accent
            text: qsTr("Sign in")
            onClicked: root.accounts.signIn()
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: qsTr("New to Quorin?")
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall + 1
                color: Style.inkSoft
            }
            AppButton {
                objectName: "GotoSignUpButton"
                link: true
                accent: root.settings.accent
                text: qsTr("Create an account")
                onClicked: root.accounts.gotoSignUp()
            }
        }
    }
}
