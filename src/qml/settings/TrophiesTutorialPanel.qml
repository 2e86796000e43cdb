import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "TrophiesTutorialPanel"
    title: qsTr("Leaderboard")
    message: qsTr("The top players by score. Running scripts, likes and duels raise your score.")
}
