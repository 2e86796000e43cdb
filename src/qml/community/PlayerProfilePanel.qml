pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorin

// A player's profile over the whole screen, the board's open profile: the name in
// "Button"/"PlayerProfileUsernameText", the close button, and under "Scroll View"/"Viewport"/
// "PlayerProfileContent" the title, company, description, counters, id, the avatar's four
// views, the links, the heart, duel, follow and unfollow buttons; the public scripts are the
// view "PlayerProfileScriptContent".
Rectangle {
    id: root
    required property PlayersBoard players
    // The library's script menu, which a public script's options open.
    required property AuthController controller
    required property Settings settings
    // The avatar's facing, one counter for every profile.
    required property Avatars avatars
    readonly property var profile: players.profile

    objectName: "PlayerProfilePanel"
    anchors.fill: parent
    z: Layers.playerProfile
    visible: players.profileOpen
    color: Style.surface
    // Each opening starts at the top; the avatar keeps the facing the profiles last had.
    onVisibleChanged: if (visible) flick.contentY = 0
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
        property string field
        property string label
        Layout.fillWidth: true
        Text {
            objectName: stat.name
            textFormat: Text.PlainText
            text: root.profile[stat.field] ?? ""
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: Style.ink
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.label
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.inkSoft
        }
    }
    component LinkButton: AppButton {
        property string field
        link: true
        accent: root.settings.accent
        visible: (root.profile[field] ?? "") !== ""
        Accessible.name: text
        onClicked: root.players.openLink(field)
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
            text: qsTr("‹  Back")
            font.pixelSize: Style.fontBody + 2
            Accessible.name: qsTr("Back")
            onClicked: root.players.closeProfile()
        }
        Text {
            objectName: "PlayerProfileUsernameText"
            text: root.profile.username ?? ""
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
        // The page is laid out at the view's width and drawn at the zoom's scale; its size
        // at that scale is what scrolls.
        contentWidth: flick.width * zoom.contentScale
        contentHeight: (viewport.implicitHeight + 2 * Style.margin) * zoom.contentScale
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        Column {
            id: viewport
            objectName: "Viewport"
            x: Style.margin * zoom.contentScale
            y: Style.margin * zoom.contentScale
            width: flick.width - 2 * Style.margin
            scale: zoom.contentScale
            transformOrigin: Item.TopLeft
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
                            AvatarFacings {
                                appearance: root.profile.avatar ?? ""
                                facing: root.avatars.profileFacing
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
                                Accessible.name: qsTr("Turn left")
                                onClicked: root.avatars.turnProfileLeft()
                            }
                            AppButton {
                                objectName: "RightButton"
                                link: true
                                accent: "#3a3d42"
                                implicitWidth: 44
                                text: "▶"
                                Accessible.name: qsTr("Turn right")
                                onClicked: root.avatars.turnProfileRight()
                            }
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "PlayerProfileTitleText"
                            textFormat: Text.PlainText
                            text: root.profile.title ?? ""
                            width: parent.width
                            font.bold: true
                        }
                        Label {
                            objectName: "PlayerProfileCompanyText"
                            textFormat: Text.PlainText
                            text: root.profile.company ?? ""
                            width: parent.width
                            color: Style.inkSoft
                        }
                        Label {
                            objectName: "PlayerLikesText"
                            textFormat: Text.PlainText
                            text: (root.profile.likes ?? "") + qsTr(" Likes")
                            width: parent.width
                            color: Qt.darker(root.settings.accent, 1.6)
                            font.bold: true
                        }
                        Row {
                            spacing: 6
                            Text {
                                textFormat: Text.PlainText
                                text: qsTr("id")
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontSmall
                                color: Style.inkSoft
                            }
                            TextEdit {
                                objectName: "PlayerProfileIDLabel"
                                textFormat: TextEdit.PlainText
                                text: root.profile.userID ?? ""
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
                        visible: !root.players.following
                        enabled: !root.players.following && !root.players.ownProfile
                        accent: root.settings.accent
                        text: qsTr("Follow")
                        Accessible.name: text
                        onClicked: root.players.follow()
                    }
                    AppButton {
                        objectName: "UnfollowButton"
                        Layout.fillWidth: true
                        visible: root.players.following
                        accent: "#8d8f93"
                        text: qsTr("Unfollow")
                        Accessible.name: text
                        onClicked: root.players.unfollow()
                    }
                    AppButton {
                        objectName: "HeartButton"
                        implicitWidth: 64
                        // One's own profile: no heart, nobody to follow or to fight.
                        visible: !root.players.ownProfile
                        enabled: !root.players.ownProfile && !root.players.liked
                        accent: "#d35d6e"
                        text: "♥"
                        Accessible.name: qsTr("Like")
                        onClicked: root.players.like()
                        font.pixelSize: Style.fontTitle
                    }
                    AppButton {
                        objectName: "DuelButton"
                        implicitWidth: 90
                        visible: root.players.duelsAvailable
                        enabled: !root.players.ownProfile
                        accent: "#3a3d42"
                        text: qsTr("Duel")
                        Accessible.name: text
                        onClicked: root.players.duel()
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
                        Stat { name: "PlayerProfileScoreText"; field: "score"; label: qsTr("score") }
                        Stat { name: "PlayerProfileFollowersText"; field: "followers"; label: qsTr("followers") }
                        Stat { name: "PlayerProfileScriptsText"; field: "scripts"; label: qsTr("scripts") }
                        Stat { name: "PlayerProfileWinsValue"; field: "wins"; label: qsTr("wins") }
                        Stat { name: "PlayerProfileLossesValue"; field: "loses"; label: qsTr("losses") }
                    }
                }

                Label {
                    objectName: "PlayerProfileDescriptionText"
                    textFormat: Text.PlainText
                    text: root.profile.description ?? ""
                    width: parent.width
                    visible: text !== ""
                }

                Flow {
                    width: parent.width
                    spacing: 4
                    LinkButton { objectName: "PlayerProfileFacebookButton"; field: "facebook"; text: qsTr("Facebook") }
                    LinkButton { objectName: "PlayerProfileTwitterButton"; field: "twitter"; text: qsTr("Twitter") }
                    LinkButton { objectName: "PlayerProfileLinkedinButton"; field: "linkedin"; text: qsTr("LinkedIn") }
                    LinkButton { objectName: "PlayerProfileYoutubeButton"; field: "youtube"; text: qsTr("YouTube") }
                    LinkButton { objectName: "PlayerProfileVimeoButton"; field: "vimeo"; text: qsTr("Vimeo") }
                    LinkButton {
                        objectName: "PlayerProfileDemoReelButton"
                        field: "video"
                        text: qsTr("Demo reel")
                        onClicked: root.players.openDemoReel()
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                text: qsTr("Public scripts")
                topPadding: 8
                font.family: Style.fontFamily
                font.pixelSize: Style.fontSmall
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: Style.inkSoft
            }
            Text {
                objectName: "PlayerProfileNoScriptsText"
                textFormat: Text.PlainText
                width: parent.width
                visible: scriptList.count === 0
                text: qsTr("This player shares no public script yet.")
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
                model: root.players.publicScripts
                delegate: ProfileScriptRow { players: root.players; controller: root.controller }
            }
        }
    }

    PinchableScrollRect {
        id: zoom
        objectName: "PlayerProfileZoom"
        anchors.fill: flick
        flickable: flick
    }
}
