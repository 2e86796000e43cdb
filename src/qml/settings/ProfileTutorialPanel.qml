import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "ProfileTutorialPanel"
    title: "Player profiles"
    message: "See a player's counters and public scripts; follow, like or challenge them to a duel."
}
