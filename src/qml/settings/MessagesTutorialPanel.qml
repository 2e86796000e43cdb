import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "MessagesTutorialPanel"
    title: "Your inbox"
    message: "News from the Quorin team and messages about tools arrive here. Unread messages show a badge on the envelope."
}
