# Leaderboards, profiles, following and likes: the plain rows in the feature library, the
# board's controller and models, which QML sees.
list(APPEND QUORIN_COMMUNITY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/playersrows.h
  ${CMAKE_CURRENT_LIST_DIR}/playersrows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripttrust.h
  ${CMAKE_CURRENT_LIST_DIR}/scripttrust.cpp)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scriptpreview.h
  ${CMAKE_CURRENT_LIST_DIR}/scriptpreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playersboard.h
  ${CMAKE_CURRENT_LIST_DIR}/playersboard.cpp)
list(APPEND QUORIN_COMMUNITY_QML
  community/TrophiesTab.qml
  community/SocialTab.qml
  community/LeaderboardRow.qml
  community/PlayerProfilePanel.qml
  community/ProfileScriptRow.qml
  community/ScriptPreviewPanel.qml
  community/TrustedOwners.qml
  community/ProfileDeleteAccount.qml)
