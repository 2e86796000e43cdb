# The Maya link: the feature class (quorin_feature_maya: runs, counters, step 18, the connect panel)
# on the session core, the channel component Client that QML creates, and the panels they show.
# The codec under both is the plain library quorin_channel (lib/).
add_library(quorin_feature_maya STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.h
  ${CMAKE_CURRENT_LIST_DIR}/elements.h
  ${CMAKE_CURRENT_LIST_DIR}/mayalink.cpp)
target_link_libraries(quorin_feature_maya PUBLIC quorin_appcore quorin_channel PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  maya/AddScriptPanel.qml
  maya/ConnectPanel.qml
  maya/MayaStatusBar.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/client.h
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp)
list(APPEND QUORIN_QML_LIBS quorin_feature_maya Qt6::Network)
