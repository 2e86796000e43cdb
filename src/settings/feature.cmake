# Settings and tutorials: the tutorials and terms and the settings screen's panel (features on
# the session core), the Settings component that QML creates (themes and tabs), and the
# settings screen with its tutorial panels.
add_library(quorin_feature_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tutorials.h
  ${CMAKE_CURRENT_LIST_DIR}/elements.h
  ${CMAKE_CURRENT_LIST_DIR}/tutorials.cpp)
target_link_libraries(quorin_feature_settings PUBLIC quorin_appcore PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  settings/SettingsScreen.qml
  settings/SettingsTab.qml
  settings/TutorialPanel.qml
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
  ${CMAKE_CURRENT_LIST_DIR}/themes.h)
list(APPEND QUORIN_QML_LIBS quorin_feature_settings)
