# The Maya link in the Quorin QML module: the channel component (Client), the controller's
# run, counter and connect-panel operations, and the panels they show. The codec it builds
# on is the plain library quorin_channel (src/maya/CMakeLists.txt).
list(APPEND QUORIN_QML_FILES AddScriptPanel.qml ConnectPanel.qml)
list(APPEND QUORIN_QML_SOURCES
  ${PROJECT_SOURCE_DIR}/src/maya/client.h
  ${PROJECT_SOURCE_DIR}/src/maya/client.cpp
  ${PROJECT_SOURCE_DIR}/src/maya/authcontroller_maya.cpp)
list(APPEND QUORIN_QML_LIBS quorin_channel quorin_client Qt6::Network)
include_directories(${PROJECT_SOURCE_DIR}/src/maya)  # the QML type registration includes client.h by its bare name
