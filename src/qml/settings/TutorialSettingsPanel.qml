import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "TutorialSettingsPanel"
    title: qsTr("Your profile")
    message: qsTr("Fill in your profile so other artists can find you, and pick a colour theme.")
}
