pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin

// The settings' list of players whose public scripts run without asking
// ("TrustedOwnersList"), each with its "RevokeTrustButton" that asks again from then on.
Column {
    id: root
    objectName: "TrustedOwners"
    required property ScriptPreview preview
    required property Settings settings
    width: parent ? parent.width : 320
    spacing: 6

    Text {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: root.preview.trustedOwners.length === 0
              ? qsTr("Other players' scripts show their code before they run.")
              : qsTr("These players' scripts run without showing their code first:")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
    }
    Repeater {
        objectName: "TrustedOwnersList"
        model: root.preview.trustedOwners
        delegate: RowLayout {
            id: owner
            required property var modelData
            width: root.width
            Text {
                objectName: "TrustedOwnerName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: owner.modelData.name !== "" ? owner.modelData.name : owner.modelData.id
                font.family: Style.fontFamily
                font.pixelSize: Style.fontBody
                color: Style.ink
            }
            AppButton {
                objectName: "RevokeTrustButton"
                text: qsTr("Ask again")
                Accessible.name: qsTr("Ask again before running %1's scripts").arg(owner.modelData.name)
                link: true
                accent: root.settings.accent
                onClicked: root.preview.revoke(owner.modelData.id)
            }
        }
    }
}
