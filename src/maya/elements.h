#pragma once
// The element names that the Maya link and the channel component find: the channel on the main
// window, the connect panel and its tutorial, the main screen's connect button.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::maya_elements {

// The main window and the main screen.
inline const QString Client = QStringLiteral("Client");
inline const QString connectButton = QStringLiteral("connectButton");
inline const QString resultText = QStringLiteral("resultText");

// The connect panel and its tutorial (a template of the settings folder).
inline const QString ConnectPanel = QStringLiteral("ConnectPanel");
inline const QString IPInputField = QStringLiteral("IPInputField");
inline const QString PortInputField = QStringLiteral("PortInputField");
inline const QString ConnectTutorialPanel = QStringLiteral("ConnectTutorialPanel");

}  // namespace quorin::maya_elements
