# The Maya link: its plain state (quorin_feature_maya: the queue of runs), and its controller
# MayaLink with the channel Client that it owns, which QML sees, and the panels they show.
# The codec under both is the plain library quorin_channel (lib/).
add_library(quorin_feature_maya STATIC
  ${CMAKE_CURRENT_LIST_DIR}/runqueue.h
  ${CMAKE_CURRENT_LIST_DIR}/runqueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boxselection.h
  ${CMAKE_CURRENT_LIST_DIR}/boxselection.cpp)
target_include_directories(quorin_feature_maya PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_feature_maya PUBLIC quorin_channel PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  maya/AddScriptPanel.qml
  maya/ConnectPanel.qml
  maya/MayaStatusBar.qml
  maya/SceneScreen.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scriptfrommaya.h
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.h
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client.h
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sceneview.h
  ${CMAKE_CURRENT_LIST_DIR}/sceneview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sceneinput.h
  ${CMAKE_CURRENT_LIST_DIR}/sceneinput.cpp)
# The scene view draws with Qt Quick 3D (Debian: qt6-quick3d-dev, qml6-module-quick3d).
list(APPEND QUORIN_QML_LIBS quorin_feature_maya Qt6::Network Qt6::Quick3D)
