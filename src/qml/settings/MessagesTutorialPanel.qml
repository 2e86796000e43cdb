import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "MessagesTutorialPanel"
    title: qsTr("Your inbox")
    message: qsTr("News from the Quorin team and messages about tools arrive here. Unread messages show a badge on the envelope.")
}
