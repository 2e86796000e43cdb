import QtQuick
import Quorin

// Zoom for a scrolling view: two fingers pinch it around their midpoint, and the wheel with
// Control held turns it around the pointer (the wheel alone still scrolls). The view lays its
// content out at `contentScale` (rows and cells sized by it, so a list or grid still makes only
// the rows in view); this item eases that scale towards the wanted zoom frame by frame and
// scrolls the view so that the zoom's centre keeps its place on screen. From the start of a
// pinch until every finger has left, the view does not scroll.
//
// Lay it over the view's frame (anchors.fill the view, declared after it): it takes no input
// from the view, it only watches the fingers. `horizontal` is the view that scrolls sideways
// when that is another one (a wide grid in a sideways frame); by default the same view.
Item {
    id: root
    required property Flickable flickable
    property Flickable horizontal: flickable
    property alias minZoom: state.minZoom
    property alias maxZoom: state.maxZoom
    property alias zoomLerpSpeed: state.zoomLerpSpeed
    property alias mouseWheelSensitivity: state.mouseWheelSensitivity
    readonly property alias zoom: state.zoom
    readonly property alias contentScale: state.scale
    readonly property alias pinching: state.pinching
    readonly property alias blockPan: state.blockPan
    // The fingers on the view now, in this item's coordinates (set here, read elsewhere).
    property var fingers: []

    objectName: "PinchableScrollRect"

    PinchZoom { id: state }

    function offset() {
        return Qt.point(root.horizontal.contentX - root.horizontal.originX,
                        root.flickable.contentY - root.flickable.originY)
    }
    function fingersMoved() {
        const points = []
        for (const finger of [f0, f1, f2, f3, f4]) {
            if (finger.active) points.push(finger.point.position)
        }
        root.fingers = points
        state.touches(points, root.offset())
    }

    // Every finger on the view, watched without taking it from the view.
    component Finger: PointHandler {
        acceptedDevices: PointerDevice.TouchScreen
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: root.fingersMoved()
        onPointChanged: if (active) root.fingersMoved()
    }
    Finger { id: f0 }
    Finger { id: f1 }
    Finger { id: f2 }
    Finger { id: f3 }
    Finger { id: f4 }

    WheelHandler {
        objectName: "PinchableScrollRectWheel"
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        acceptedModifiers: Qt.ControlModifier
        // 120 is one notch of the wheel, a step of 0.1.
        onWheel: (event) => state.wheel(event.angleDelta.y / 1200, point.position, root.offset())
    }

    Binding {
        target: root.flickable
        property: "interactive"
        value: false
        when: state.blockPan
    }
    Binding {
        target: root.horizontal
        property: "interactive"
        value: false
        when: state.blockPan && root.horizontal !== root.flickable
    }

    FrameAnimation {
        running: !state.settled
        onTriggered: {
            const to = state.advance(frameTime, root.offset())
            // A list or grid lays its rows out at the new scale now, so that its bounds are
            // those of the new size before it is scrolled.
            for (const view of [root.flickable, root.horizontal]) {
                if (typeof view.forceLayout === "function") view.forceLayout()
            }
            root.horizontal.contentX = to.x + root.horizontal.originX
            root.flickable.contentY = to.y + root.flickable.originY
            if (state.settled) {
                root.flickable.returnToBounds()
                if (root.horizontal !== root.flickable) root.horizontal.returnToBounds()
            }
        }
    }
}
