pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorin

// Template of a player's profile over the whole screen. The controller fills the texts and
// binds the buttons by their names: the name in "Button"/"PlayerProfileUsernameText", the
// close button, and under "Scroll View"/"Viewport"/"PlayerProfileContent" the title, company,
// description, counters, id, the avatar's four views, the links, the heart, duel, follow and
// unfollow buttons; the public scripts are the view "PlayerProfileScriptContent".
Rectangle {
    id: root
    required property AuthController controller
    required property Settings settings

    objectName: "PlayerProfilePanel"
    color: Style.surface
    MouseArea { anchors.fill: parent }

    component Label: Text {
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.ink
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }
    component Stat: Column {
        id: stat
        property string name
        property string label
        Layout.fillWidth: true
        Text {
            objectName: stat.name
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: Style.ink
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.label
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.inkSoft
        }
    }
    component LinkButton: AppButton {
        link: true
        accent: root.settings.accent
        visible: false
    }

    Rectangle {
        id: header
        objectName: "Button"
        width: parent.width
        height: 64
        color: root.settings.background
        AppButton {
            objectName: "PlayerProfileCloseButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            link: true
            accent: "#3a3d42"
            text: "‹  Back"
            font.pixelSize: Style.fontBody + 2
        }
        Text {
            objectName: "PlayerProfileUsernameText"
            anchors.centerIn: parent
            width: parent.width - 200
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: Style.ink
        }
    }

    Flickable {
        id: flick
        objectName: "Scroll View"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: viewport.implicitHeight + 2 * Style.margin
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: viewport
            objectName: "Viewport"
            x: Style.margin
            y: Style.margin
            width: flick.width - 2 * Style.margin
            spacing: Style.spacing

            Column {
                id: content
                objectName: "PlayerProfileContent"
                width: parent.width
                spacing: Style.spacing

                RowLayout {
                    width: parent.width
                    spacing: Style.spacing
                    Column {
                        spacing: 4
                        Item {
                            objectName: "Image"
                            width: 96
                            height: 128
                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: "#ecebe5"
                            }
                            PlayerAvatar {
                                id: avatar
                                anchors.fill: parent
                                anchors.margins: 8
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            AppButton {
                                objectName: "LeftButton"
                                link: true
                                accent: "#3a3d42"
                                implicitWidth: 44
                                text: "◀"
                                onClicked: avatar.turnLeft()
                            }
                            AppButton {
                                objectName: "RightButton"
                                link: true
                                accent: "#3a3d42"
                                implicitWidth: 44
                                text: "▶"
                                onClicked: avatar.turnRight()
                            }
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "PlayerProfileTitleText"
                            width: parent.width
                            font.bold: true
                        }
                        Label {
                            objectName: "PlayerProfileCompanyText"
                            width: parent.width
                            color: Style.inkSoft
                        }
                        Label {
                            objectName: "PlayerLikesText"
                            width: parent.width
                            color: Qt.darker(root.settings.accent, 1.6)
                            font.bold: true
                        }
                        Row {
                            spacing: 6
                            Text {
                                text: "id"
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontSmall
                                color: Style.inkSoft
                            }
                            TextEdit {
                                objectName: "PlayerProfileIDLabel"
                                readOnly: true
                                selectByMouse: true
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontSmall
                                color: Style.inkSoft
                            }
                        }
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 8
                    AppButton {
                        objectName: "FollowButton"
                        Layout.fillWidth: true
                        accent: root.settings.accent
                        text: "Follow"
                    }
                    AppButton {
                        objectName: "UnfollowButton"
                        Layout.fillWidth: true
                        visible: false
                        accent: "#8d8f93"
                        text: "Unfollow"
                    }
                    AppButton {
                        objectName: "HeartButton"
                        implicitWidth: 64
                        accent: "#d35d6e"
                        text: "♥"
                        font.pixelSize: Style.fontTitle
                    }
                    AppButton {
                        objectName: "DuelButton"
                        implicitWidth: 90
                        visible: false
                        accent: "#3a3d42"
                        text: "Duel"
                    }
                }

                Rectangle {
                    width: parent.width
                    height: stats.implicitHeight + 24
                    radius: Style.radius
                    color: "#ffffff"
                    border.color: Style.surfaceLine
                    GridLayout {
                        id: stats
                        anchors.fill: parent
                        anchors.margins: 12
                        columns: 3
                        rowSpacing: 10
                        Stat { name: "PlayerProfileScoreText"; label: "score" }
                        Stat { name: "PlayerProfileFollowersText"; label: "followers" }
                        Stat { name: "PlayerProfileScriptsText"; label: "scripts" }
                        Stat { name: "PlayerProfileWinsValue"; label: "wins" }
                        Stat { name: "PlayerProfileLossesValue"; label: "losses" }
                    }
                }

                Label {
                    objectName: "PlayerProfileDescriptionText"
                    width: parent.width
                    visible: text !== ""
                }

                Flow {
                    width: parent.width
                    spacing: 4
                    LinkButton { objectName: "PlayerProfileFacebookButton"; text: "Facebook" }
                    LinkButton { objectName: "PlayerProfileTwitterButton"; text: "Twitter" }
                    LinkButton { objectName: "PlayerProfileLinkedinButton"; text: "LinkedIn" }
                    LinkButton { objectName: "PlayerProfileYoutubeButton"; text: "YouTube" }
                    LinkButton { objectName: "PlayerProfileVimeoButton"; text: "Vimeo" }
                    LinkButton { objectName: "PlayerProfileDemoReelButton"; text: "Demo reel" }
                }
            }

            Text {
                text: "Public scripts"
                topPadding: 8
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: Style.inkSoft
            }
            Text {
                objectName: "PlayerProfileNoScriptsText"
                width: parent.width
                visible: scriptList.count === 0
                text: "This player shares no public script yet."
                wrapMode: Text.WordWrap
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.inkSoft
            }
            ListView {
                id: scriptList
                objectName: "PlayerProfileScriptContent"
                width: parent.width
                height: contentHeight
                interactive: false
                spacing: 8
                delegate: ProfileScriptRow { controller: root.controller }
            }
        }
    }
}
