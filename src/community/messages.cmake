# The inbox, announcements and the jobs board.
list(APPEND QUORIN_COMMUNITY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/messages.h
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp)
# The jobs board's controller and models, which QML sees.
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jobsboard.h
  ${CMAKE_CURRENT_LIST_DIR}/jobsboard.cpp)
list(APPEND QUORIN_COMMUNITY_QML
  community/InboxTab.qml
  community/MessageTemplate.qml
  community/MessagePanel.qml
  community/MessageBadge.qml
  community/JobsTab.qml
  community/JobTemplate.qml
  community/JobPanel.qml)
