import QtQuick

// Template of a one-page tutorial overlay.
TutorialOverlay {
    objectName: "JobsTutorialPanel"
    title: qsTr("Jobs board")
    message: qsTr("Job offers for Maya artists. Tap one to read more, or post an offer of your own.")
}
