# The inbox, announcements and the jobs board: the plain rows and rules in the feature
# library, the controllers and models, which QML sees, in the QML module.
list(APPEND QUORIN_COMMUNITY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/inboxrows.h
  ${CMAKE_CURRENT_LIST_DIR}/inboxrows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobrows.h
  ${CMAKE_CURRENT_LIST_DIR}/jobrows.cpp)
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
