import QtQuick

// A panel made the first time it is needed and kept from then on, so that the first frame
// pays only for what it shows: `needed` is what shows the panel (its controller's property);
// once it has held, the panel stays made and shows and hides itself as before. It fills its
// parent; z and the order among its siblings are the Loader's, so a panel's layer is set here.
// A lookup by name that finds nothing makes every lazy panel (the screen system does), so that
// tools and tests reach the names of panels not needed yet.
Loader {
    id: root
    property bool needed: false
    readonly property bool lazyPanel: true

    anchors.fill: parent
    active: false
    onNeededChanged: if (root.needed) root.active = true
    Component.onCompleted: if (root.needed) root.active = true
}
