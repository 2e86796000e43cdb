# The connection to the server: the controller of the line that shows it, over the watched
# database of client/ (client/watcheddatabase.h).
list(APPEND QUORIN_QML_FILES
  connection/ServerStatusBar.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/serverconnection.h
  ${CMAKE_CURRENT_LIST_DIR}/serverconnection.cpp)
