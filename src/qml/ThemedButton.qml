pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Controls.Basic

// A button drawn with one of the theme's images (`image`, which its screen binds to the
// settings' theme). An empty image leaves the button without a picture (its caption still
// shows).
AbstractButton {
    id: root
    property url image
    property string caption
    property int captionSize: Style.fontSmall
    property color captionColor: Style.ink
    property bool captionInside: false

    implicitWidth: 56
    implicitHeight: 56
    hoverEnabled: true
    Accessible.name: caption

    contentItem: Item {
        Image {
            id: picture
            anchors.fill: parent
            anchors.bottomMargin: root.caption !== "" && !root.captionInside ? 18 : 0
            source: root.image
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            fillMode: Image.PreserveAspectFit
            smooth: true
            scale: root.down ? 0.94 : 1
            Behavior on scale { NumberAnimation { duration: 80 } }
        }
        Text {
            textFormat: Text.PlainText
            visible: root.caption !== ""
            text: root.caption
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: root.captionInside ? undefined : parent.bottom
            anchors.verticalCenter: root.captionInside ? picture.verticalCenter : undefined
            width: parent.width + 8
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: root.captionSize
            font.bold: root.captionInside
            color: root.captionColor
        }
    }
}
