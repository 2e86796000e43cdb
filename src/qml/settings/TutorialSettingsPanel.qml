import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "TutorialSettingsPanel"
    title: "Your profile"
    message: "Fill in your profile so other artists can find you, and pick a colour theme."
}
