#pragma once
// The element names that the core or more than one folder finds: the shared screen's parts
// (Main.qml, MainScreen.qml, the popup and the log panel), the settings screen's panel and the
// tutorial overlays' button, and the add-script panel (maya/AddScriptPanel.qml), which the Maya
// link fills and the library reads. Each is the objectName its element carries.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::core_elements {

// The main window and the main screen.
inline const QString MainCanvas = QStringLiteral("MainCanvas");
inline const QString canvas = QStringLiteral("canvas");
inline const QString CellSize = QStringLiteral("CellSize");
inline const QString categoryScrollView = QStringLiteral("categoryScrollView");
inline const QString Settings = QStringLiteral("Settings");

// The popup.
inline const QString PanelPopup = QStringLiteral("PanelPopup");

// The settings screen's panel and the tutorial overlays' button.
inline const QString SettingsPanel = QStringLiteral("SettingsPanel");
inline const QString NextTutButton = QStringLiteral("NextTutButton");

// The add-script panel (a template) and its form.
inline const QString AddScriptPanel = QStringLiteral("AddScriptPanel");
inline const QString Dropdown = QStringLiteral("Dropdown");
inline const QString nameText = QStringLiteral("nameText");
inline const QString IconByteLabel = QStringLiteral("IconByteLabel");
inline const QString LanguageValue = QStringLiteral("LanguageValue");
inline const QString descriptionText = QStringLiteral("descriptionText");
inline const QString SoftwareValue = QStringLiteral("SoftwareValue");
inline const QString ScriptValue = QStringLiteral("ScriptValue");
inline const QString ScriptIcon = QStringLiteral("ScriptIcon");
inline const QString websiteText = QStringLiteral("websiteText");
inline const QString scriptVideoText = QStringLiteral("scriptVideoText");
inline const QString ScriptPublicToggle = QStringLiteral("ScriptPublicToggle");
inline const QString CancelScriptButton = QStringLiteral("CancelScriptButton");
inline const QString OkScriptButton = QStringLiteral("OkScriptButton");

}  // namespace quorin::core_elements
