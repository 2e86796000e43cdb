pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The demo-reel player: it plays the library's demo reel while there is one. The app streams
// no video itself: playing shows the link with "OpenDemoButton", which opens it in the
// browser; "CloseDemoButton" closes the player.
Item {
    id: root
    objectName: "VideoPlayerTemplate"
    required property Library library
    readonly property string address: library.demoReel
    readonly property bool playing: address !== ""
    visible: playing

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Style.margin, 380)
        spacing: Style.spacing
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("Demo reel")
            horizontalAlignment: Text.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: "#ffffff"
        }
        Text {
            objectName: "DemoAddressText"
            textFormat: Text.PlainText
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
            text: qsTr("Watch in the browser")
            onClicked: root.library.openLink(root.address)
        }
        AppButton {
            objectName: "CloseDemoButton"
            Layout.alignment: Qt.AlignHCenter
            link: true
            text: qsTr("Close")
            onClicked: root.library.closeDemoReelPanel(null)
        }
    }
}
