import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "SocialTutorialPanel"
    title: qsTr("Following")
    message: qsTr("The players you follow. Tap one to open their profile and public scripts.")
}
