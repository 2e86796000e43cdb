pragma Singleton
import QtQuick

// The stacking order of everything over the main screen, in one table: a panel takes its z
// from here by what it is, so that which card covers which is read in one place.
QtObject {
    readonly property real mainScreen: 0
    readonly property real libraryPanel: 5          // the library's own panels over its list
    readonly property real scriptMenu: 10           // a script's menu and details
    readonly property real demoReel: 100
    readonly property real settingsScreen: 500
    readonly property real communityPanel: 550      // a message, a job posting
    readonly property real playerProfile: 600       // over the settings screen
    readonly property real duel: 650                // a duel, over the profile it came from
    readonly property real tutorial: 700            // over the main screen and the library
    readonly property real sceneScreen: 750         // Maya's objects in 3D, over the main screen and its tours
    readonly property real connectPanel: 800
    readonly property real connectOverlay: 850
    readonly property real scriptDraft: 900         // a script to store (from Maya, new, import)
    readonly property real confirm: 950             // a question about the panel under it
    readonly property real loadingCover: 1000
    readonly property real popup: 1001
    readonly property real automation: 2000         // a screen the --open option brings forward
}
