pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The settings screen with its six tabs: inner settings (profile, theme, account), messages,
// trophies, jobs, social and about.
Rectangle {
    id: root
    required property App app
    required property AuthController controller
    required property Settings settings
    required property Accounts accounts
    required property NoticeBoard notices
    required property Tutorials tutorials

    objectName: "SettingsPanel"
    anchors.fill: parent
    visible: false
    color: Style.surface
    // The screen follows the settings; a feature that still shows or hides it by its name
    // is followed back.
    Connections {
        target: root.settings
        function onScreenShownChanged() { root.visible = root.settings.screenShown }
    }
    onVisibleChanged: root.settings.screenShown = visible
    // Made when it is first shown: it shows at once.
    Component.onCompleted: root.visible = root.settings.screenShown

    MouseArea { anchors.fill: parent }

    component SectionLabel: Text {
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        font.bold: true
        font.capitalization: Font.AllUppercase
        color: Style.inkSoft
        topPadding: 8
    }
    component EmptyHint: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 100
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            color: root.settings.background
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: Style.margin
                AppButton {
                    objectName: "CloseSettingsButton"
                    link: true
                    accent: "#3a3d42"
                    text: "‹  Back"
                    font.pixelSize: Style.fontBody + 2
                    onClicked: root.settings.closeSettings()
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Settings"
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontTitle
                    font.bold: true
                    color: Style.ink
                }
                Item { Layout.preferredWidth: 70 }
            }
        }

        // Tab bar
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            color: Qt.lighter(root.settings.background, 1.25)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 4
                Repeater {
                    model: [
                        ["InnerSettingsTabButton", "Profile", "innerSettingsPanel", "openInnerSettings"],
                        ["MessagesTabButton", "Inbox", "messagesPanel", "openMessageSettings"],
                        ["TrophiesTabButton", "Top", "trophiesPanel", "openTrophiesSettings"],
                        ["JobsTabButton", "Jobs", "jobsPanel", "openJobsSettings"],
                        ["SocialTabButton", "Social", "socialPanel", "openSocial"],
                        ["AboutTabButton", "About", "aboutPanel", "openAboutSettings"]
                    ]
                    delegate: AbstractButton {
                        id: tab
                        required property var modelData
                        readonly property bool current: tabs.currentTab === modelData[2]
                        objectName: modelData[0]
                        Accessible.name: modelData[1]
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        onClicked: root.settings[modelData[3]]()
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tab.modelData[1]
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Style.fontFamily
                            font.pixelSize: Style.fontSmall + 1
                            font.bold: tab.current
                            color: tab.current ? "#ffffff" : Style.ink
                        }
                        background: Rectangle {
                            radius: 10
                            color: tab.current ? Qt.darker(root.settings.accent, 1.1) : "transparent"
                        }
                        // The inbox tab's unread count.
                        MessageBadge {
                            objectName: tab.modelData[0] === "MessagesTabButton" ? "InnerNotification" : ""
                            unread: tab.modelData[0] === "MessagesTabButton" ? root.app.inbox.unread : 0
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: -4
                            onClicked: tab.clicked()
                        }
                    }
                }
            }
        }

        Item {
            id: tabs
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property string currentTab: root.settings.tab

            SettingsTab {
                id: inner
                objectName: "innerSettingsPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "Your profile"

                Row {
                    objectName: "ProfileFields"
                    width: parent.width
                    spacing: Style.spacing
                    // The own avatar, turned by its buttons; the round button opens the editor.
                    AvatarTurntable {
                        id: ownAvatar
                        namePrefix: "SettingsAvatar"
                        appearance: root.app.avatars.own
                        facing: root.app.avatars.settingsFacing
                        avatarWidth: 72
                        avatarHeight: 108
                        onTurnLeft: root.app.avatars.turnSettingsLeft()
                        onTurnRight: root.app.avatars.turnSettingsRight()
                    }
                    ThemedButton {
                        objectName: "profilePictureButton"
                        anchors.verticalCenter: parent.verticalCenter
                        image: root.settings.buttonImage(root.settings.theme, "round")
                        width: 56
                        height: 56
                        Accessible.name: qsTr("Edit avatar")
                        onClicked: root.app.avatars.openEditor()
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - ownAvatar.width - 56 - 2 * Style.spacing
                        text: "Your avatar, name and links appear to other players on your profile."
                        wrapMode: Text.WordWrap
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontBody
                        color: Style.inkSoft
                    }
                }

                SectionLabel { text: "Colour theme" }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: ["Yellow", "Orange", "Red", "Pink", "Purple", "Blue", "Green", "Gray"]
                        delegate: AbstractButton {
                            id: swatch
                            required property string modelData
                            objectName: "ThemeButton" + modelData
                            Accessible.name: modelData
                            width: 76
                            height: 64
                            onClicked: root.settings.updateColor(modelData)
                            contentItem: Column {
                                spacing: 4
                                Image {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 40
                                    height: 40
                                    sourceSize.width: 80
                                    sourceSize.height: 80
                                    source: root.settings.buttonImage(swatch.modelData, "square")
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: 14
                                        height: 14
                                        radius: 7
                                        color: "#ffffff"
                                        visible: root.settings.theme === swatch.modelData
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: swatch.modelData
                                    font.family: Style.fontFamily
                                    font.pixelSize: Style.fontSmall
                                    font.bold: root.settings.theme === swatch.modelData
                                    color: Style.ink
                                }
                            }
                        }
                    }
                }

                SectionLabel { text: "Account" }
                AppButton {
                    objectName: "ChangePasswordButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: "Change password"
                    onClicked: root.accounts.openChangePassword()
                }
                AppButton {
                    objectName: "SendVerificationEmailButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: "Send verification e-mail"
                    onClicked: root.accounts.sendVerificationEmail()
                }
                AppButton {
                    objectName: "ShowLogButton"
                    width: parent.width
                    accent: "#8d8f93"
                    text: "Show app log"
                    onClicked: root.notices.showLog()
                }
                AppButton {
                    objectName: "LogoutButton"
                    width: parent.width
                    accent: Style.danger
                    text: "Sign out"
                    onClicked: root.accounts.logout()
                }
                ProfileDeleteAccount { players: root.app.players; settings: root.settings }
            }

            SettingsTab {
                id: messages
                objectName: "messagesPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "Inbox"
                InboxTab { inbox: root.app.inbox }
            }
            SettingsTab {
                id: trophies
                objectName: "trophiesPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "Top players"
                TrophiesTab { players: root.app.players; settings: root.settings; pageHeight: trophies.height }
            }
            SettingsTab {
                id: jobs
                objectName: "jobsPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "Jobs board"
                JobsTab { board: root.app.jobs; settings: root.settings; atEnd: jobs.atEnd }
            }
            SettingsTab {
                id: social
                objectName: "socialPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "Players you follow"
                SocialTab { players: root.app.players; settings: root.settings }
            }
            SettingsTab {
                id: about
                objectName: "aboutPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: "About Quorin"
                EmptyHint {
                    text: "Quorin keeps your Maya scripts in one library and runs them in Maya with a tap or a spoken phrase. Share your public scripts, follow other artists and climb the leaderboard."
                }
                AppToggle {
                    objectName: "soundButton"
                    accent: root.settings.accent
                    text: "Sounds"
                    checked: root.settings.sound
                    onToggled: root.settings.sound = checked
                }
                AppButton {
                    objectName: "AboutTermsButton"
                    link: true
                    accent: root.settings.accent
                    text: "Terms and conditions"
                    onClicked: root.tutorials.openTermsAndConditions()
                }
                Text {
                    textFormat: Text.PlainText
                    visible: Qt.application.version !== ""
                    text: "Version " + Qt.application.version
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
            }
        }
    }
}
