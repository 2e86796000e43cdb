# The script library's screens and controller part, compiled into the Quorin QML module, and
# its plain logic (quorin_library_core), which quorin-admin links as well.
if(NOT TARGET quorin_library_core)
  add_subdirectory(${PROJECT_SOURCE_DIR}/src/library ${PROJECT_BINARY_DIR}/src/library)
endif()
list(APPEND QUORIN_QML_FILES
  LibraryPanels.qml
  ReplacePanel.qml
  ScriptPublicOptionsPanel.qml
  ScriptPublicDescriptionPanel.qml
  VideoPlayerTemplate.qml)
list(APPEND QUORIN_QML_SOURCES
  ${PROJECT_SOURCE_DIR}/src/library/authcontroller_library.cpp
  ${PROJECT_SOURCE_DIR}/src/library/scripticons.h
  ${PROJECT_SOURCE_DIR}/src/library/scripticons.cpp)
list(APPEND QUORIN_QML_LIBS quorin_library_core quorin_client)
