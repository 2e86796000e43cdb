pragma ComponentBehavior: Bound
import QtQuick
import Quorin

// One field of one's own profile on the settings screen: filled from the editor each time the
// profile has arrived, and every change handed back to it; a link that would not be saved
// says why under the field.
Column {
    id: root
    required property ProfileEditor editor
    // The key of the user record the field shows and edits.
    required property string key
    property alias label: field.placeholderText
    property alias text: field.text
    property alias readOnly: field.readOnly
    property alias maximumLength: field.maximumLength
    property color accent: "#e8b828"
    // The name of the input field itself (the screen's element names are the fields').
    property string fieldName

    spacing: 2
    AppField {
        id: field
        objectName: root.fieldName
        width: root.width
        accent: root.accent
        onTextChanged: if (!root.readOnly) root.editor.setField(root.key, text)
        Connections {
            target: root.editor
            function onLoaded() {
                field.text = root.editor.loadedFields[root.key] ?? ""
                field.cursorPosition = 0  // a long address or id shows from its start
            }
        }
    }
    Text {
        objectName: root.fieldName + "Problem"
        width: root.width
        visible: text !== ""
        text: root.readOnly ? "" : root.editor.problem(root.key, field.text)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: Style.danger
    }
}
