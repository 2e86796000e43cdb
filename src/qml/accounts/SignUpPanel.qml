pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The sign-up screen: e-mail, user name, password and the terms, which must be accepted
// before the sign-up button works.
Rectangle {
    id: root
    required property Accounts accounts
    required property Tutorials tutorials
    required property Settings settings

    objectName: "PanelSignUp"
    anchors.fill: parent
    color: Style.surface
    visible: root.accounts.signUpShown

    MouseArea { anchors.fill: parent }

    // Nothing of the account that signed out (or was deleted) stays in the form.
    Connections {
        target: root.accounts
        function onSignedOut() {
            for (const field of [signUpEmail, signUpUsername, signUpPassword]) field.text = ""
            terms.checked = false
        }
    }

    Rectangle {
        width: parent.width
        height: 150
        color: root.settings.background
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -18
            width: parent.width
            height: 36
            radius: 36
            color: Style.surface
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Style.margin + 8
        anchors.rightMargin: Style.margin + 8
        anchors.topMargin: 40
        anchors.bottomMargin: Style.margin
        spacing: Style.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.spacing
            Logo {
                accent: root.settings.accent
                implicitWidth: 56
                implicitHeight: 56
            }
            Column {
                // The rest of the row, however long the texts are: they wrap.
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: qsTr("Create your account")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontTitle
                    font.bold: true
                    color: Style.ink
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: qsTr("Keep your library in sync everywhere")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall + 1
                    color: Style.ink
                    opacity: 0.75
                }
            }
        }
        Item { Layout.preferredHeight: 44 }

        AppField {
            id: signUpEmail
            objectName: "txtSignUpEmail"
            Layout.fillWidth: true
            accent: root.settings.accent
            placeholderText: qsTr("E-mail")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: root.accounts.signUpEmail = text
        }
        AppField {
            id: signUpUsername
            objectName: "txtSignUpUsername"
            Layout.fillWidth: true
            accent: root.settings.accent
            placeholderText: qsTr("User name")
            onTextChanged: root.accounts.signUpUsername = text
        }
        AppField {
            id: signUpPassword
            objectName: "ipfSignUpPwd"
            Layout.fillWidth: true
            accent: root.settings.accent
            placeholderText: qsTr("Password (at least 6 characters)")
            echoMode: TextInput.Password
            onTextChanged: root.accounts.signUpPassword = text
        }
        // The link goes below the toggle when the two do not fit on one line.
        Flow {
            Layout.fillWidth: true
            Layout.preferredWidth: 0  // the column's width, whatever the row would take
            spacing: 4
            AppToggle {
                id: terms
                objectName: "terms"
                accent: root.settings.accent
                text: qsTr("I accept the")
                onCheckedChanged: root.accounts.termsChecked = checked
                onToggled: root.accounts.agreeTerms()
            }
            AppButton {
                objectName: "TermsButton"
                link: true
                accent: root.settings.accent
                text: qsTr("terms and conditions")
                onClicked: root.tutorials.openTermsAndConditions()
            }
        }
        AppButton {
            objectName: "signUpButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            accent: root.settings.accent
            text: qsTr("Create account")
            enabled: root.accounts.termsAccepted
            onClicked: root.accounts.signUp()
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: qsTr("Already have an account?")
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall + 1
                color: Style.inkSoft
            }
            AppButton {
                objectName: "GotoSignInButton"
                link: true
                accent: root.settings.accent
                text: qsTr("Sign in")
                onClicked: root.accounts.gotoSignIn()
            }
        }
    }
}
