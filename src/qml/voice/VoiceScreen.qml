pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The voice screen over the main screen: the phrase (the voice commands' line), the listening
// figure, the record button, and a field for typing a phrase where speaking will not do. The
// record button works only when the device can recognise speech.
RecordingCanvas {
    id: root
    // The runs' results (a matched script's "ran in Maya") and the theme.
    required property MayaLink maya
    required property Settings settings
    // The result of the newest run since the last search ("" until one arrives).
    property string runResult: ""

    objectName: "RecordingCanvas"

    Connections {
        target: root.voice
        function onSearched() { root.runResult = "" }
    }
    Connections {
        target: root.maya
        function onNoticeChanged() {
            if (root.voice.matched.length > 0) root.runResult = root.maya.notice
        }
    }

    Rectangle {
        objectName: "voiceBackground"
        anchors.fill: parent
        color: root.settings.background
        MouseArea { anchors.fill: parent }  // the main screen below takes no taps
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: qsTr("Voice commands")
                font.family: Style.fontFamily
                font.pixelSize: Style.fontTitle
                font.bold: true
                color: Style.ink
            }
            AppButton {
                objectName: "closeVoiceButton"
                link: true
                accent: root.settings.accent
                text: qsTr("Close")
                Accessible.name: text
                onClicked: root.voice.closeScreen()
            }
        }

        Text {
            objectName: "resultText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            text: root.voice.text
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }

        // What the last search heard, the scripts it matched and the result of their run.
        Rectangle {
            objectName: "voiceFeedback"
            Layout.fillWidth: true
            implicitHeight: feedback.implicitHeight + 24
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.55)
            visible: root.voice.heard.length > 0
            Column {
                id: feedback
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 6
                Text {
                    objectName: "voiceHeardText"
                    width: parent.width
                    text: qsTr("Heard: “%1”").arg(root.voice.heard)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    color: Style.ink
                    Accessible.name: text
                }
                Text {
                    objectName: "voiceMatchedText"
                    width: parent.width
                    text: root.voice.matched.length > 0
                          ? qsTr("Runs: %1").arg(root.voice.matched.join(", "))
                          : qsTr("No script name contains it.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    color: Style.ink
                    Accessible.name: text
                }
                Text {
                    objectName: "voiceResultText"
                    width: parent.width
                    visible: root.voice.matched.length > 0
                    text: root.runResult.length > 0 ? qsTr("Result: %1").arg(root.runResult)
                                                    : qsTr("Result: waiting for Maya…")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font.family: Style.fontFamily
                    font.pixelSize: Style.fontBody
                    color: Style.inkSoft
                    Accessible.name: text
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Image {
                id: figure
                objectName: "resultImage"
                anchors.centerIn: parent
                width: 120
                height: 120
                visible: root.voice.figureVisible
                source: ThemeImages.image(root.settings.theme, "record")
                sourceSize: Qt.size(240, 240)
                SequentialAnimation on scale {
                    running: figure.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 1.0; to: 1.25; duration: 500; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.25; to: 1.0; duration: 500; easing.type: Easing.InOutQuad }
                }
            }
        }

        AppButton {
            objectName: "startRecordingButton"
            Layout.alignment: Qt.AlignHCenter
            text: root.label
            accent: root.settings.accent
            enabled: root.available
            Accessible.name: text
            onClicked: root.toggleRecording()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppField {
                id: phrase
                objectName: "voicePhraseField"
                Layout.fillWidth: true
                accent: root.settings.accent
                placeholderText: qsTr("Or type a script name")
                Accessible.name: placeholderText
                onAccepted: root.voice.searchPhrase(phrase.text)
            }
            AppButton {
                objectName: "voiceSearchButton"
                text: qsTr("Run")
                accent: root.settings.accent
                Accessible.name: text
                onClicked: root.voice.searchPhrase(phrase.text)
            }
        }
    }
}
