pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// Template of the demo-reel player. It takes a link as its `address` and plays it on play().
// The app streams no video itself: playing shows the link with "OpenDemoButton", which the
// code binds to the browser; "CloseDemoButton" closes the player.
Item {
    id: root
    objectName: "VideoPlayerTemplate"
    property string address
    property bool playing: false

    function play() { root.playing = true }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 380)
        spacing: Style.spacing
        Text {
            Layout.fillWidth: true
            text: "Demo reel"
            horizontalAlignment: Text.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: "#ffffff"
        }
        Text {
            objectName: "DemoAddressText"
            Layout.fillWidth: true
            visible: root.playing
            text: root.address
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            font.family: Style.fontFamily
            font.pixelSize: Style.fontBody
            color: "#d0d0d0"
        }
        AppButton {
            objectName: "OpenDemoButton"
            Layout.alignment: Qt.AlignHCenter
            enabled: root.playing && root.address !== ""
            text: "Watch in the browser"
        }
        AppButton {
            objectName: "CloseDemoButton"
            Layout.alignment: Qt.AlignHCenter
            link: true
            text: "Close"
        }
    }
}
