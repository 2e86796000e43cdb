#pragma once
// The element names that the script library finds: its lists on the main screen, its panels
// (library/LibraryPanels.qml) and the templates it makes rows and menus from.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::library_elements {

// The main window and the main screen.
inline const QString LoadingPanel = QStringLiteral("LoadingPanel");
inline const QString scriptScrollView = QStringLiteral("scriptScrollView");
inline const QString PrimesetCategoryButton = QStringLiteral("PrimesetCategoryButton");
inline const QString dummyAvatar = QStringLiteral("dummyAvatar");

// Templates.
inline const QString LibraryPanels = QStringLiteral("LibraryPanels");
inline const QString NewScriptTemplate = QStringLiteral("NewScriptTemplate");
inline const QString NewCategoryTemplate = QStringLiteral("NewCategoryTemplate");
inline const QString ReplacePanel = QStringLiteral("ReplacePanel");
inline const QString ScriptPublicOptionsPanel = QStringLiteral("ScriptPublicOptionsPanel");
inline const QString ScriptPublicDescriptionPanel = QStringLiteral("ScriptPublicDescriptionPanel");
inline const QString VideoPlayerTemplate = QStringLiteral("VideoPlayerTemplate");

// A script row (NewScriptTemplate) and a category button (NewCategoryTemplate).
inline const QString NameButton = QStringLiteral("NameButton");
inline const QString NameText = QStringLiteral("NameText");
inline const QString IconButton = QStringLiteral("IconButton");
inline const QString OptionsButton = QStringLiteral("OptionsButton");
inline const QString Text = QStringLiteral("Text");

// The category panels.
inline const QString addCategoryPanel = QStringLiteral("addCategoryPanel");
inline const QString categoryName = QStringLiteral("categoryName");
inline const QString NameErrorText = QStringLiteral("NameErrorText");
inline const QString deleteCategoryPanel = QStringLiteral("deleteCategoryPanel");
inline const QString deleteCategoryName = QStringLiteral("deleteCategoryName");

// The script menu and its panels.
inline const QString ScriptOptionsPanel = QStringLiteral("ScriptOptionsPanel");
inline const QString CloseMenuButton = QStringLiteral("CloseMenuButton");
inline const QString ScriptDescriptionButton = QStringLiteral("ScriptDescriptionButton");
inline const QString ScriptDeleteButton = QStringLiteral("ScriptDeleteButton");
inline const QString ScriptMoveButton = QStringLiteral("ScriptMoveButton");
inline const QString ScriptDeletePanel = QStringLiteral("ScriptDeletePanel");
inline const QString OkDeleteScriptButton = QStringLiteral("OkDeleteScriptButton");
inline const QString ScriptMovePanel = QStringLiteral("ScriptMovePanel");
inline const QString OkMoveCategoryButton = QStringLiteral("OkMoveCategoryButton");
inline const QString moveScriptDropdown = QStringLiteral("moveScriptDropdown");

// The script details panel.
inline const QString ScriptDescriptionPanel = QStringLiteral("ScriptDescriptionPanel");
inline const QString ScriptDescriptionTitle = QStringLiteral("ScriptDescriptionTitle");
inline const QString ScriptDescriptionText = QStringLiteral("ScriptDescriptionText");
inline const QString ScriptDescriptionToggle = QStringLiteral("ScriptDescriptionToggle");
inline const QString ScriptDocumentationText = QStringLiteral("ScriptDocumentationText");
inline const QString ScriptDemoLinkText = QStringLiteral("ScriptDemoLinkText");
inline const QString ScriptViewDocumentationButton =
    QStringLiteral("ScriptViewDocumentationButton");
inline const QString ScriptWatchDemoButton = QStringLiteral("ScriptWatchDemoButton");
inline const QString VideoDemoPanel = QStringLiteral("VideoDemoPanel");

// The replace panel.
inline const QString CancelConnectButton = QStringLiteral("CancelConnectButton");
inline const QString OkConnectButton = QStringLiteral("OkConnectButton");

// The public-script menu and details.
inline const QString VelmoraDocumentationButton = QStringLiteral("VelmoraDocumentationButton");
inline const QString VelmoraScriptVideoButton = QStringLiteral("VelmoraScriptVideoButton");
inline const QString VelmoraDescriptionButton = QStringLiteral("VelmoraDescriptionButton");
inline const QString CloseButton = QStringLiteral("CloseButton");
inline const QString ScriptDescriptionPublicClicksText =
    QStringLiteral("ScriptDescriptionPublicClicksText");
inline const QString AddCategoryTitle = QStringLiteral("AddCategoryTitle");
inline const QString DescriptionPublicText = QStringLiteral("DescriptionPublicText");
inline const QString OkScriptDescriptionButton = QStringLiteral("OkScriptDescriptionButton");

// The script list's search field and its empty note (the main screen).
inline const QString ScriptSearchField = QStringLiteral("ScriptSearchField");
inline const QString ScriptListEmptyNote = QStringLiteral("ScriptListEmptyNote");
inline const QString ScriptListEmptyText = QStringLiteral("ScriptListEmptyText");

// The parts of the add-script panel that a script written in the app uses: the code, the
// language choice and the panel's error line.
inline const QString ScriptCodeText = QStringLiteral("ScriptCodeText");
inline const QString LanguageChoice = QStringLiteral("LanguageChoice");
inline const QString ScriptErrorText = QStringLiteral("ScriptErrorText");

// The script menu's code editor and the delete confirmation's texts.
inline const QString ScriptEditCodeButton = QStringLiteral("ScriptEditCodeButton");
inline const QString ScriptDeleteTitle = QStringLiteral("ScriptDeleteTitle");
inline const QString ScriptDeleteNote = QStringLiteral("ScriptDeleteNote");

// The demo-reel player.
inline const QString CloseDemoButton = QStringLiteral("CloseDemoButton");
inline const QString OpenDemoButton = QStringLiteral("OpenDemoButton");

}  // namespace quorin::library_elements
