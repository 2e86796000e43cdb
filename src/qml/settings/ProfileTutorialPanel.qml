import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "ProfileTutorialPanel"
    title: qsTr("Player profiles")
    message: qsTr("See a player's counters and public scripts; follow, like or challenge them to a duel.")
}
