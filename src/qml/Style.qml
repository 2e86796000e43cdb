pragma Singleton
import QtQuick
import Quorin

// Sizes, fonts and neutral colours shared by every screen; the theme's own colours come from
// Settings (accent, background).
QtObject {
    readonly property string fontFamily: "DejaVu Sans"
    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontTitle: 20
    readonly property int fontHeadline: 26

    readonly property int spacing: 12
    readonly property int margin: 20
    readonly property int radius: 14
    readonly property int controlHeight: 46

    readonly property color ink: "#1f2124"
    readonly property color inkSoft: "#55585e"
    readonly property color inkOnDark: "#ffffff"
    readonly property color surface: "#f7f6f2"
    readonly property color surfaceLine: "#d9d7cf"
    readonly property color scrim: "#99000000"
    readonly property color danger: "#c0392b"
}
