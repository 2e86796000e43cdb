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
    required property ProfileEditor profile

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
                    text: qsTr("‹  Back")
                    font.pixelSize: Style.fontBody + 2
                    onClicked: root.settings.closeSettings()
                }
                // The screen is named after the tab it shows.
                Text {
                    objectName: "SettingsTitle"
                    Layout.fillWidth: true
                    text: ({ innerSettingsPanel: qsTr("Profile"), messagesPanel: qsTr("Inbox"),
                             trophiesPanel: qsTr("Leaderboard"), jobsPanel: qsTr("Jobs"),
                             socialPanel: qsTr("Social"), aboutPanel: qsTr("Help") })[tabs.currentTab]
                          || qsTr("Settings")
                    textFormat: Text.PlainText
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
                        ["InnerSettingsTabButton", qsTr("Profile"), "innerSettingsPanel", "openInnerSettings"],
                        ["MessagesTabButton", qsTr("Inbox"), "messagesPanel", "openMessageSettings"],
                        ["TrophiesTabButton", qsTr("Leaderboard"), "trophiesPanel", "openTrophiesSettings"],
                        ["JobsTabButton", qsTr("Jobs"), "jobsPanel", "openJobsSettings"],
                        ["SocialTabButton", qsTr("Social"), "socialPanel", "openSocial"],
                        ["AboutTabButton", qsTr("Help"), "aboutPanel", "openAboutSettings"]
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
                            // A long name shrinks to its tab's width rather than being cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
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
                title: qsTr("Your profile")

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
                    Column {
                        width: parent.width - ownAvatar.width - Style.spacing
                        spacing: 4
                        Row {
                            width: parent.width
                            spacing: 8
                            ProfileField {
                                editor: root.profile
                                key: "username"
                                fieldName: "SettingsUsernameInputField"
                                width: parent.width - avatarEdit.width - 8
                                readOnly: true
                                label: qsTr("User name")
                                accent: root.settings.accent
                            }
                            ThemedButton {
                                id: avatarEdit
                                objectName: "profilePictureButton"
                                image: root.settings.buttonImage(root.settings.theme, "round")
                                width: 46
                                height: 46
                                Accessible.name: qsTr("Edit avatar")
                                onClicked: root.app.avatars.openEditor()
                            }
                        }
                        Text {
                            width: parent.width
                            text: qsTr("Your avatar, name and links appear to other players on your profile.")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.family: Style.fontFamily
                            font.pixelSize: Style.fontSmall
                            color: Style.inkSoft
                        }
                    }
                }

                // The own counters.
                Row {
                    objectName: "SettingsCounters"
                    width: parent.width
                    Repeater {
                        model: [
                            ["SettingsScriptsValue", "scripts", qsTr("Scripts")],
                            ["SettingsLikesValue", "likes", qsTr("Likes")],
                            ["SettingsClicksValue", "followers", qsTr("Followers")],
                            ["SettingsScoreValue", "score", qsTr("Score")]
                        ]
                        delegate: Column {
                            id: counter
                            required property var modelData
                            width: parent.width / 4
                            Text {
                                objectName: counter.modelData[0]
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: root.profile.loadedFields[counter.modelData[1]] ?? "0"
                                textFormat: Text.PlainText
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontTitle
                                font.bold: true
                                color: Style.ink
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: counter.modelData[2]
                                textFormat: Text.PlainText
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontSmall
                                color: Style.inkSoft
                            }
                        }
                    }
                }

                // The user id, which other players search by.
                Row {
                    width: parent.width
                    spacing: 8
                    ProfileField {
                        editor: root.profile
                        key: "userID"
                        fieldName: "SettingsUserIDInputField"
                        width: parent.width - copyId.width - 8
                        readOnly: true
                        label: qsTr("User id")
                        accent: root.settings.accent
                    }
                    AppButton {
                        id: copyId
                        objectName: "CopyUserIDButton"
                        accent: root.settings.accent
                        text: root.profile.copiedNotice !== "" ? root.profile.copiedNotice : qsTr("Copy")
                        Accessible.name: qsTr("Copy user id")
                        onClicked: root.profile.copyUserId()
                    }
                }

                SectionLabel { text: qsTr("Public profile") }
                ProfileField {
                    editor: root.profile
                    key: "title"
                    fieldName: "SettingsTitleInputField"
                    width: parent.width
                    maximumLength: 256
                    label: qsTr("Title (for example Rigging TD)")
                    accent: root.settings.accent
                }
                ProfileField {
                    editor: root.profile
                    key: "company"
                    fieldName: "SettingsCompanyInputField"
                    width: parent.width
                    maximumLength: 256
                    label: qsTr("Company")
                    accent: root.settings.accent
                }
                ProfileField {
                    editor: root.profile
                    key: "description"
                    fieldName: "SettingsDescriptionInputField"
                    width: parent.width
                    maximumLength: 10000
                    label: qsTr("About you")
                    accent: root.settings.accent
                }

                SectionLabel { text: qsTr("Demo reel") }
                ProfileField {
                    id: reel
                    editor: root.profile
                    key: "video"
                    fieldName: "demoReel"
                    width: parent.width
                    maximumLength: 2048
                    label: qsTr("A YouTube or Vimeo address")
                    accent: root.settings.accent
                }
                // The reel's site and its address in full, as it will open in the browser.
                Row {
                    width: parent.width
                    spacing: 8
                    visible: root.profile.video !== ""
                    Text {
                        objectName: "DemoReelAddressText"
                        width: parent.width - watch.width - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: (root.profile.videoSite !== "" ? root.profile.videoSite : qsTr("No video site"))
                              + ": " + root.profile.video
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontSmall
                        color: Style.inkSoft
                    }
                    AppButton {
                        id: watch
                        objectName: "PlayDemoReelButton"
                        link: true
                        accent: root.settings.accent
                        text: qsTr("Watch")
                        onClicked: root.profile.openDemoReel()
                    }
                }

                SectionLabel { text: qsTr("Links") }
                Repeater {
                    model: [
                        ["SettingsFacebookInputField", "facebook", qsTr("Facebook address")],
                        ["SettingsLinkedinInputField", "linkedin", qsTr("LinkedIn address")],
                        ["SettingsYoutubeInputField", "youtube", qsTr("YouTube address")],
                        ["SettingsVimeoInputField", "vimeo", qsTr("Vimeo address")],
                        ["SettingsTwitterInputField", "twitter", qsTr("Twitter address")]
                    ]
                    delegate: ProfileField {
                        required property var modelData
                        editor: root.profile
                        key: modelData[1]
                        fieldName: modelData[0]
                        width: inner.width - 2 * Style.margin
                        maximumLength: 2048
                        label: modelData[2]
                        accent: root.settings.accent
                    }
                }

                SectionLabel { text: qsTr("Colour theme") }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: [QT_TR_NOOP("Yellow"), QT_TR_NOOP("Orange"), QT_TR_NOOP("Red"), QT_TR_NOOP("Pink"), QT_TR_NOOP("Purple"), QT_TR_NOOP("Blue"), QT_TR_NOOP("Green"), QT_TR_NOOP("Gray")]
                        delegate: AbstractButton {
                            id: swatch
                            required property string modelData
                            objectName: "ThemeButton" + modelData
                            Accessible.name: qsTr(modelData)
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
                                    text: qsTr(swatch.modelData)
                                    font.family: Style.fontFamily
                                    font.pixelSize: Style.fontSmall
                                    font.bold: root.settings.theme === swatch.modelData
                                    color: Style.ink
                                }
                            }
                        }
                    }
                }

                SectionLabel { text: qsTr("Other players' scripts") }
                TrustedOwners { preview: root.app.players.preview; settings: root.settings }

                SectionLabel { text: qsTr("Account") }
                Text {
                    objectName: "SecretsPlaceText"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTr("Your sign-in is kept in %1 on this device.").arg(root.accounts.secretsPlace)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall + 1
                    color: Style.inkSoft
                }
                AppButton {
                    objectName: "ChangePasswordButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: qsTr("Change password")
                    onClicked: root.accounts.openChangePassword()
                }
                Text {
                    objectName: "EmailVerifiedText"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: root.accounts.emailVerified
                          ? qsTr("%1 is verified.").arg(root.accounts.email)
                          : qsTr("%1 is not verified yet.").arg(root.accounts.email)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    color: root.accounts.emailVerified ? Style.ink : Style.inkSoft
                    Accessible.name: text
                }
                AppButton {
                    objectName: "SendVerificationEmailButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: qsTr("Send verification e-mail")
                    onClicked: root.accounts.sendVerificationEmail()
                }
                // The verification mail's link pasted back: the embedded backend has no page for it.
                Row {
                    width: parent.width
                    spacing: 8
                    AppField {
                        id: verificationLink
                        objectName: "VerificationLinkField"
                        width: parent.width - verify.width - 8
                        accent: root.settings.accent
                        placeholderText: qsTr("Link or code from the verification mail")
                        onTextChanged: root.accounts.verificationLink = text
                        // A used link is not kept on screen.
                        Connections {
                            target: root.accounts
                            function onFormChanged() {
                                if (root.accounts.verificationLink === "") verificationLink.text = ""
                            }
                        }
                    }
                    AppButton {
                        id: verify
                        objectName: "VerifyEmailButton"
                        accent: root.settings.accent
                        text: qsTr("Verify")
                        onClicked: root.accounts.finishEmailVerification()
                    }
                }
                Text {
                    width: parent.width
                    visible: root.accounts.mailFolder !== ""
                    text: qsTr("On this computer the mails are saved as files in %1").arg(root.accounts.mailFolder)
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
                Text {
                    objectName: "CaCertLabel"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    Accessible.name: text
                    text: qsTr("Certificate authority file, for a studio server with its own certificates (used from the next start)")
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
                AppField {
                    objectName: "CaCertField"
                    width: parent.width
                    accent: root.settings.accent
                    text: root.app.connection.caCertFile
                    placeholderText: qsTr("/path/to/studio-ca.pem")
                    Accessible.name: qsTr("Certificate authority file")
                    onEditingFinished: root.app.connection.caCertFile = text
                }
                AppButton {
                    objectName: "ShowLogButton"
                    width: parent.width
                    accent: "#8d8f93"
                    text: qsTr("Show app log")
                    onClicked: root.notices.showLog()
                }
                AppButton {
                    objectName: "LogoutButton"
                    width: parent.width
                    accent: Style.danger
                    text: qsTr("Sign out")
                    onClicked: root.accounts.logout()
                }
                ProfileDeleteAccount { players: root.app.players; settings: root.settings }
            }

            SettingsTab {
                id: messages
                objectName: "messagesPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: qsTr("Inbox")
                InboxTab { inbox: root.app.inbox }
            }
            SettingsTab {
                id: trophies
                objectName: "trophiesPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: qsTr("Leaderboard")
                TrophiesTab { players: root.app.players; settings: root.settings; pageHeight: trophies.height }
            }
            SettingsTab {
                id: jobs
                objectName: "jobsPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: qsTr("Jobs")
                JobsTab { board: root.app.jobs; settings: root.settings; atEnd: jobs.atEnd }
            }
            SettingsTab {
                id: social
                objectName: "socialPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: qsTr("Social: the players you follow")
                SocialTab { players: root.app.players; settings: root.settings }
            }
            SettingsTab {
                id: about
                objectName: "aboutPanel"
                anchors.fill: parent
                visible: tabs.currentTab === objectName
                title: qsTr("Help")
                EmptyHint {
                    text: qsTr("Quorin keeps your Maya scripts in one library and runs them in Maya with a tap or a spoken phrase. Share your public scripts, follow other artists and climb the leaderboard.")
                    textFormat: Text.PlainText
                }
                EmptyHint {
                    objectName: "HelpSteps"
                    text: [qsTr("• Connect: the Maya button at the bottom links the app to Maya's command port."),
                           qsTr("• Run: tap a script's name or icon; its menu (⋮) shows its details and code."),
                           qsTr("• Add: the + button makes a script, imports files or makes a category; Maya can send scripts too."),
                           qsTr("• Search: type in the field above the scripts to look through every category.")].join("\n")
                    textFormat: Text.PlainText
                }
                AppButton {
                    objectName: "ReplayTourButton"
                    accent: root.settings.accent
                    text: qsTr("Show the welcome tour again")
                    Accessible.name: text
                    onClicked: { root.settings.closeSettings(); root.tutorials.replayBasicTutorial() }
                }
                AppToggle {
                    objectName: "soundButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: qsTr("Sounds")
                    Accessible.name: text
                    checked: root.settings.sound
                    onToggled: root.settings.sound = checked
                }
                AppToggle {
                    objectName: "notificationsButton"
                    width: parent.width
                    accent: root.settings.accent
                    text: qsTr("Desktop notifications of new messages")
                    Accessible.name: text
                    checked: root.settings.notifications
                    onToggled: root.settings.notifications = checked
                }
                SectionLabel { text: qsTr("Language") }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        // The system's language, or one chosen here; the names stay in their
                        // own language.
                        model: [["LanguageSystemButton", "", qsTr("As the system")],
                                ["LanguageEnButton", "en", "English"],
                                ["LanguageEsButton", "es", "Español"]]
                        delegate: AppButton {
                            required property var modelData
                            objectName: modelData[0]
                            Accessible.name: modelData[2]
                            link: root.settings.language !== modelData[1]
                            accent: root.settings.accent
                            text: modelData[2]
                            onClicked: root.settings.language = modelData[1]
                        }
                    }
                }
                AppButton {
                    objectName: "AboutTermsButton"
                    link: true
                    accent: root.settings.accent
                    text: qsTr("Terms and conditions")
                    onClicked: root.tutorials.openTermsAndConditions()
                }
                Text {
                    textFormat: Text.PlainText
                    visible: Qt.application.version !== ""
                    text: qsTr("Version ") + Qt.application.version
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontSmall
                    color: Style.inkSoft
                }
            }
        }
    }
}
