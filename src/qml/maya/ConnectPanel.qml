pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The connect panel: the address (numeric or a computer's name) and the port of the command
// server in Maya. Opening fills both from the stored values; connecting runs in the
// background and closes the panel once the connection stands; every failure is told on the
// panel in plain words; closing stores what was typed. The fields and the link's address and
// port follow each other both ways.
ModalCard {
    id: root
    required property MayaLink maya
    required property Settings settings
    readonly property Client client: maya.client

    objectName: "ConnectPanel"
    visible: maya.connectPanelOpen
    z: Layers.connectPanel
    accent: settings.accent
    cancelButton: closeButton

    Connections {
        target: root.maya
        function onAddressChanged() {
            if (addressField.text !== root.maya.address) addressField.text = root.maya.address
        }
        function onPortChanged() {
            if (portField.text !== root.maya.port) portField.text = root.maya.port
        }
    }

    Text {
        textFormat: Text.PlainText
        text: qsTr("Connect to Maya")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontTitle
        font.bold: true
        color: Style.ink
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("Start the Quorin command server in Maya and enter the address and port of that computer.")
        font.family: Style.fontFamily
        font.pixelSize: Style.fontBody
        color: Style.inkSoft
        wrapMode: Text.WordWrap
    }
    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        font.bold: true
        color: Style.inkSoft
    }
    FieldLabel { text: qsTr("Address") }
    AppField {
        id: addressField
        objectName: "IPInputField"
        width: parent.width
        text: root.maya.address
        onTextChanged: root.maya.address = text
        Accessible.name: qsTr("Address")
        accent: root.settings.accent
        placeholderText: qsTr("e.g. localhost or 192.168.1.20")
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
    }
    FieldLabel { text: qsTr("Port") }
    AppField {
        id: portField
        objectName: "PortInputField"
        width: parent.width
        text: root.maya.port
        onTextChanged: root.maya.port = text
        Accessible.name: qsTr("Port")
        accent: root.settings.accent
        placeholderText: qsTr("Port")
        inputMethodHints: Qt.ImhDigitsOnly
    }
    Text {
        objectName: "ConnectStatusText"
        textFormat: Text.PlainText
        width: parent.width
        visible: text.length > 0
        text: root.client.status
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: root.client.connecting || root.client.connected ? Style.inkSoft : Style.danger
        wrapMode: Text.WordWrap
    }
    RowLayout {
        width: parent.width
        spacing: Style.spacing
        AppButton {
            id: closeButton
            objectName: "CloseConnectButton"
            Layout.fillWidth: true
            accent: "#8d8f93"
            text: qsTr("Close")
            Accessible.name: text
            onClicked: root.maya.closeConnectPanel()
        }
        AppButton {
            objectName: "DisconnectButton"
            Layout.fillWidth: true
            visible: root.client.connected || root.client.connecting || root.maya.retryPending
            accent: Style.danger
            text: qsTr("Disconnect")
            Accessible.name: text
            onClicked: root.maya.disconnectFromMaya()
        }
        AppButton {
            objectName: "ConnectButton"
            Layout.fillWidth: true
            accent: root.settings.accent
            enabled: !root.client.connecting
            text: root.client.connecting ? qsTr("Connecting…") : qsTr("Connect")
            Accessible.name: text
            onClicked: root.maya.connectToMaya()
        }
    }
}
