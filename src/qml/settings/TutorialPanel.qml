pragma ComponentBehavior: Bound
import QtQuick

// The basic tutorial: seven pages "Tut1" … "Tut7" under "TutorialImage", of which `page`
// shows; "NextTutButton" asks for the next one (next()). "SkipTutButton" (and Escape) turns
// every page that is left, which ends the tour as its last page does.
Item {
    id: root
    objectName: "TutorialPanel"
    required property int page
    property color accent: "#e8b828"
    signal next()
    readonly property bool dismissible: true
    function dismiss() {
        // Each press turns one page; eight at most, in case a page is missing.
        for (let i = 0; i < 8 && [tut1, tut2, tut3, tut4, tut5, tut6, tut7].some(p => p.visible); ++i)
            next.clicked()
    }

    Rectangle {
        anchors.fill: parent
        color: Style.scrim
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 380)
        // Room for the longest page, so that no text runs into the page dots.
        readonly property real textHeight: Math.max(tut1.implicitHeight, tut2.implicitHeight,
            tut3.implicitHeight, tut4.implicitHeight, tut5.implicitHeight, tut6.implicitHeight,
            tut7.implicitHeight)
        height: Style.margin + picture.height + 18 + textHeight + 16 + dots.height + 16
                + next.height + skip.height + Style.margin
        radius: Style.radius + 6
        color: Style.surface

        Image {
            id: picture
            objectName: "TutorialImage"
            x: Style.margin
            y: Style.margin
            width: card.width - 2 * Style.margin
            height: 230
            // Each page draws its own subject.
            TourDrawing {
                objectName: "TourDrawing"
                anchors.fill: parent
                page: root.page
                accent: root.accent
            }

            component Page: Text {
                textFormat: Text.StyledText
                y: picture.height + 18
                width: picture.width
                visible: false
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody + 1
                lineHeight: 1.2
                color: Style.ink
            }
            Page { id: tut1; objectName: "Tut1"; visible: root.page === 1
                text: qsTr("<b>Welcome to Quorin!</b><br>Your library of Maya scripts lives here. Here is a short tour.") }
            Page { id: tut2; objectName: "Tut2"; visible: root.page === 2
                text: qsTr("<b>Categories</b><br>The column on the left holds your script categories. Tap one to list its scripts.") }
            Page { id: tut3; objectName: "Tut3"; visible: root.page === 3
                text: qsTr("<b>Scripts</b><br>Tap a script's name or icon to run it in Maya. The ⋯ button opens its menu.") }
            Page { id: tut4; objectName: "Tut4"; visible: root.page === 4
                text: qsTr("<b>Columns</b><br>The slider above the scripts sets how many columns the list uses.") }
            Page { id: tut5; objectName: "Tut5"; visible: root.page === 5
                text: qsTr("<b>Quick buttons</b><br>The row at the bottom opens Maya's editors, like the Outliner or the Script Editor, in one tap.") }
            Page { id: tut6; objectName: "Tut6"; visible: root.page === 6
                text: qsTr("<b>Connect to Maya</b><br>Use the connect button and enter the address and port of the command server running in Maya.") }
            Page { id: tut7; objectName: "Tut7"; visible: root.page === 7
                text: qsTr("<b>You're all set</b><br>Run scripts by voice, meet other artists and pick your colour theme in the settings.") }
        }
        Row {
            id: dots
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: next.top
            anchors.bottomMargin: 16
            height: 8
            spacing: 8
            Repeater {
                model: [tut1, tut2, tut3, tut4, tut5, tut6, tut7]
                delegate: Rectangle {
                    required property var modelData
                    width: modelData.visible ? 22 : 8
                    height: 8
                    radius: 4
                    color: modelData.visible ? "#3a3d42" : "#c9c8c2"
                }
            }
        }
        AppButton {
            id: next
            objectName: "NextTutButton"
            anchors.bottom: skip.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.width - 2 * Style.margin
            accent: "#3a3d42"
            text: tut7.visible ? qsTr("Let's go") : qsTr("Next")
            onClicked: root.next()
        }
        AppButton {
            id: skip
            objectName: "SkipTutButton"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Style.margin - 8
            anchors.horizontalCenter: parent.horizontalCenter
            link: true
            visible: !tut7.visible
            accent: "#3a3d42"
            text: qsTr("Skip the tour")
            onClicked: root.dismiss()
        }
    }
}
