import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "ConnectTutorialPanel"
    title: qsTr("Connect to Maya")
    message: qsTr("Start the Quorin command server in Maya, then enter the IP address and port it shows.")
}
