# The inbox, announcements and the jobs board: controllers and models, which QML sees.
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rowsmodel.h
  ${CMAKE_CURRENT_LIST_DIR}/inbox.h
  ${CMAKE_CURRENT_LIST_DIR}/inbox.cpp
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
