# Leaderboards, profiles, following and likes.
list(APPEND QUORIN_COMMUNITY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/players.h
  ${CMAKE_CURRENT_LIST_DIR}/players.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playersmodel.h
  ${CMAKE_CURRENT_LIST_DIR}/playersmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playersrows.h
  ${CMAKE_CURRENT_LIST_DIR}/playersrows.cpp)
list(APPEND QUORIN_COMMUNITY_QML
  community/TrophiesTab.qml
  community/SocialTab.qml
  community/LeaderboardRow.qml
  community/PlayerAvatar.qml
  community/PlayerFigure.qml
  community/PlayerProfilePanel.qml
  community/ProfileScriptRow.qml
  community/ProfileDeleteAccount.qml)
