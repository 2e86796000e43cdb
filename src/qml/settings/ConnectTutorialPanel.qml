import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "ConnectTutorialPanel"
    title: "Connect to Maya"
    message: "Start the Quorin command server in Maya, then enter the IP address and port it shows."
}
