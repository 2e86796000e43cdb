pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorin

// The avatar editor ("AvatarCanvas"): the character being edited in four facings, the
// expression, a choice of item per slot (each choice shown on the character), colours for the
// tinted parts, the weapon type, random and default looks, and the save button that stores
// the character and closes the editor.
Rectangle {
    id: root
    required property Avatars avatars
    required property Settings settings
    readonly property AvatarEditor editor: root.avatars.editor

    objectName: "AvatarCanvas"
    color: Style.surface
    visible: root.avatars.editorOpen

    MouseArea { anchors.fill: parent }

    // The words of the expressions and weapon types.
    readonly property var words: ({
        "Default": qsTr("Default"), "Angry": qsTr("Angry"), "Dead": qsTr("Dead"), "Happy": qsTr("Happy"),
        "Melee1H": qsTr("One-handed"), "Melee2H": qsTr("Two-handed"), "Bow": qsTr("Bow"),
        "Crossbow": qsTr("Crossbow")
    })

    // The edited character with `member` holding `value` instead.
    function withChoice(member, value) {
        const look = JSON.parse(root.editor.appearance)
        const old = look[member]
        const hash = typeof old === "string" ? old.indexOf("#") : -1
        look[member] = value === "" ? null : hash > 0 ? value + old.substring(hash) : value
        return JSON.stringify(look)
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        font.bold: true
        font.capitalization: Font.AllUppercase
        color: Style.inkSoft
    }
    component Chip: AbstractButton {
        id: chip
        property bool current: false
        implicitWidth: Math.max(64, label.implicitWidth + 20)
        implicitHeight: 32
        Accessible.name: chip.text
        contentItem: Text {
            id: label
            text: chip.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall + 1
            font.bold: chip.current
            color: chip.current ? "#ffffff" : Style.ink
        }
        background: Rectangle {
            radius: height / 2
            color: chip.current ? Qt.darker(root.settings.accent, 1.1) : "#e6e4dd"
        }
    }

    Rectangle {
        id: header
        width: parent.width
        height: 64
        color: root.settings.background
        AppButton {
            objectName: "AvatarCloseButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            link: true
            accent: "#3a3d42"
            text: qsTr("‹  Back")
            Accessible.name: qsTr("Back")
            onClicked: root.avatars.closeEditor()
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Your avatar")
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.bold: true
            color: Style.ink
        }
        AppButton {
            objectName: "SaveCharacterEditorButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 90
            implicitHeight: 38
            accent: root.settings.accent
            text: qsTr("Save")
            Accessible.name: qsTr("Save")
            onClicked: root.avatars.saveEditor()
        }
    }

    Flickable {
        id: flick
        objectName: "AvatarEditorScroll"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: Style.margin
            y: 12
            width: flick.width - 2 * Style.margin
            spacing: 10

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                AvatarTurntable {
                    namePrefix: "EditorAvatar"
                    appearance: root.editor.appearance
                    facing: root.avatars.editorFacing
                    avatarWidth: 120
                    avatarHeight: 180
                    onTurnLeft: root.avatars.turnEditorLeft()
                    onTurnRight: root.avatars.turnEditorRight()
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    AppButton {
                        objectName: "AvatarRandomButton"
                        implicitWidth: 130
                        accent: "#5b6b7c"
                        text: qsTr("Random")
                        Accessible.name: qsTr("Random")
                        onClicked: root.editor.randomise()
                    }
                    AppButton {
                        objectName: "AvatarResetButton"
                        implicitWidth: 130
                        accent: "#5b6b7c"
                        text: qsTr("Default")
                        Accessible.name: qsTr("Default")
                        onClicked: root.editor.reset()
                    }
                }
            }

            Caption { text: qsTr("Expression") }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: root.editor.expressions
                    Chip {
                        required property string modelData
                        objectName: "AvatarExpression" + modelData
                        text: root.words[modelData] ?? modelData
                        current: root.editor.expression === modelData
                        onClicked: {
                            root.editor.expression = modelData
                            root.editor.setValue("Expression", modelData)
                        }
                    }
                }
            }

            Caption { text: qsTr("Weapon") }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: root.editor.weaponTypes
                    Chip {
                        required property string modelData
                        objectName: "AvatarWeaponType" + modelData
                        text: root.words[modelData] ?? modelData
                        current: root.editor.value("WeaponType") === modelData
                        onClicked: root.editor.setValue("WeaponType", modelData)
                    }
                }
                Chip {
                    objectName: "AvatarHideEars"
                    text: qsTr("Hide ears")
                    current: root.editor.appearance !== "" && root.editor.value("HideEars") === "True"
                    onClicked: root.editor.setValue("HideEars", current ? "False" : "True")
                }
                Chip {
                    objectName: "AvatarCropHair"
                    text: qsTr("Crop hair")
                    current: root.editor.appearance !== "" && root.editor.value("CropHair") === "True"
                    onClicked: root.editor.setValue("CropHair", current ? "False" : "True")
                }
            }

            Repeater {
                model: root.editor.choiceSlots
                Column {
                    id: slotRow
                    required property var modelData
                    readonly property string member: modelData.member
                    objectName: "AvatarSlot" + modelData.member
                    width: content.width
                    spacing: 4
                    Caption { text: slotRow.modelData.label }
                    ListView {
                        id: choices
                        objectName: "AvatarChoices" + slotRow.member
                        width: parent.width
                        height: 86
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        model: root.editor.choices(slotRow.member)
                        delegate: AbstractButton {
                            id: tile
                            required property string modelData
                            readonly property bool current: root.editor.appearance !== "" && root.editor.item(slotRow.member) === modelData
                            objectName: "AvatarChoice" + slotRow.member + (modelData === "" ? "None" : modelData)
                            Accessible.name: modelData === "" ? qsTr("None") : modelData
                            width: 56
                            height: 86
                            onClicked: root.editor.choose(slotRow.member, modelData)
                            background: Rectangle {
                                radius: 8
                                color: "#ffffff"
                                border.color: tile.current ? root.settings.accent : Style.surfaceLine
                                border.width: tile.current ? 3 : 1
                            }
                            contentItem: Column {
                                AvatarPicture {
                                    width: 52
                                    height: 66
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    appearance: root.withChoice(slotRow.member, tile.modelData)
                                    expression: root.editor.expression
                                }
                                Text {
                                    width: 54
                                    text: tile.modelData === "" ? qsTr("None") : tile.modelData.split("/")[1]
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    font.family: Style.fontFamily
                                    font.pixelSize: 9
                                    color: Style.inkSoft
                                }
                            }
                        }
                    }
                    // Colours for the parts drawn in the character's own colours.
                    Flow {
                        visible: slotRow.modelData.tintable
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: slotRow.modelData.tintable ? root.editor.palette : []
                            AbstractButton {
                                id: swatch
                                required property string modelData
                                objectName: "AvatarColour" + slotRow.member + modelData.substring(1)
                                Accessible.name: modelData
                                width: 26
                                height: 26
                                onClicked: root.editor.setTint(slotRow.member, modelData)
                                background: Rectangle {
                                    radius: 13
                                    color: swatch.modelData
                                    border.color: root.editor.appearance !== "" && root.editor.tint(slotRow.member).toUpperCase() === swatch.modelData.toUpperCase()
                                                  ? Style.ink : Style.surfaceLine
                                    border.width: 2
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
