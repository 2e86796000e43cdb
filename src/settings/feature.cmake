# Settings and tutorials: the controllers of the settings (themes, sounds, notifications, the
# settings screen's tabs and their tutorials) and of the basic tutorial, types of the QML
# module, with the settings screen and its tutorial panels; the themes themselves are plain
# data (themes.h).
list(APPEND QUORIN_QML_FILES
  settings/SettingsScreen.qml
  settings/SettingsTab.qml
  settings/ProfileField.qml
  settings/TabTutorials.qml
  settings/BasicTutorial.qml
  settings/TutorialPanel.qml
  settings/TourDrawing.qml
  settings/TutorialOverlay.qml
  settings/MessagesTutorialPanel.qml
  settings/TrophiesTutorialPanel.qml
  settings/JobsTutorialPanel.qml
  settings/SocialTutorialPanel.qml
  settings/TutorialSettingsPanel.qml
  settings/ProfileTutorialPanel.qml
  settings/ConnectTutorialPanel.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings.h
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tutorials.h
  ${CMAKE_CURRENT_LIST_DIR}/tutorials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes.h
  ${CMAKE_CURRENT_LIST_DIR}/themeimages.h
  ${CMAKE_CURRENT_LIST_DIR}/soundplayer.h
  ${CMAKE_CURRENT_LIST_DIR}/soundplayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktopnotifier.h
  ${CMAKE_CURRENT_LIST_DIR}/desktopnotifier.cpp)
# The sounds play through Qt Multimedia, the notifications go over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS Multimedia DBus GLOBAL)
list(APPEND QUORIN_QML_LIBS Qt6::Multimedia Qt6::DBus)
