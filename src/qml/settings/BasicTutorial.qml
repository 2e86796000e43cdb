pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import Quorin

// The basic tutorial over the whole window while the tutorials controller has it open: made
// on the canvas when the tour opens and gone when it ends.
Instantiator {
    id: root
    required property Tutorials tutorials
    required property Item canvas
    property color accent: "#e8b828"  // the theme's, for the tour's drawings

    model: 1
    active: root.tutorials.basicOpen
    delegate: TutorialPanel {
        parent: root.canvas
        anchors.fill: parent
        z: Layers.tutorial
        page: root.tutorials.basicPage
        accent: root.accent
        onNext: root.tutorials.nextBasicTutorial()
    }
}
