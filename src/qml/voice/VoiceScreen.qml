pragma ComponentBehavior: Bound
import QtQuick
import Quorin
import QtQuick.Layouts

// The voice screen over the main screen: the phrase (the voice commands' line), the listening
// figure, the record button, and a field for typing a phrase where speaking will not do. The
// record button works only when the device can recognise speech.
RecordingCanvas {
    id: root

    objectName: "RecordingCanvas"

    Rectangle {
        anchors.fill: parent
        color: "#2a2c2f"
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
                color: Style.inkOnDark
            }
            AppButton {
                objectName: "closeVoiceButton"
                link: true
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
            color: Style.inkOnDark
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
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
                source: ThemeImages.image("Gray", "record")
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
                placeholderText: qsTr("Or type a script name")
                Accessible.name: placeholderText
                onAccepted: root.voice.searchPhrase(phrase.text)
            }
            AppButton {
                objectName: "voiceSearchButton"
                text: qsTr("Run")
                Accessible.name: text
                onClicked: root.voice.searchPhrase(phrase.text)
            }
        }
    }
}
