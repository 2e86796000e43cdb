# The Maya link: its plain state (quorin_feature_maya: the queue of runs), and its controller
# MayaLink with the channel Client that it owns, which QML sees, and the panels they show.
# The codec under both is the plain library quorin_channel (lib/).
add_library(quorin_feature_maya STATIC
  ${CMAKE_CURRENT_LIST_DIR}/runqueue.h
  ${CMAKE_CURRENT_LIST_DIR}/runqueue.cpp)
target_include_directories(quorin_feature_maya PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_feature_maya PUBLIC quorin_channel PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  maya/AddScriptPanel.qml
  maya/ConnectPanel.qml
  maya/MayaStatusBar.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scriptfrommaya.h
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.h
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client.h
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp)
list(APPEND QUORIN_QML_LIBS quorin_feature_maya Qt6::Network)
