# The connection to the server: the database the features use, watched (plain, any thread),
# and the controller of the line that shows it.
add_library(quorin_feature_connection STATIC
  ${CMAKE_CURRENT_LIST_DIR}/watcheddatabase.h
  ${CMAKE_CURRENT_LIST_DIR}/watcheddatabase.cpp)
target_include_directories(quorin_feature_connection PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_feature_connection PUBLIC quorin_client PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  connection/ServerStatusBar.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/serverconnection.h
  ${CMAKE_CURRENT_LIST_DIR}/serverconnection.cpp)
list(APPEND QUORIN_QML_LIBS quorin_feature_connection)
