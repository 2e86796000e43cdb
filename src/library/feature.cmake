# The script library: its controller and list models (quorin_feature_library) on the session core,
# the library's plain logic (quorin_library_core, which quorin-admin links as well), and its
# screens. libraryqmltypes.h names the controller and models for QML.
add_library(quorin_feature_library STATIC
  ${CMAKE_CURRENT_LIST_DIR}/library.h
  ${CMAKE_CURRENT_LIST_DIR}/library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/librarymodels.h
  ${CMAKE_CURRENT_LIST_DIR}/librarymodels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scriptdraft.h
  ${CMAKE_CURRENT_LIST_DIR}/scriptdraft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/livelibrary.h
  ${CMAKE_CURRENT_LIST_DIR}/livelibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripticons.h
  ${CMAKE_CURRENT_LIST_DIR}/scripticons.cpp)
set_target_properties(quorin_feature_library PROPERTIES AUTOMOC ON)
target_link_libraries(quorin_feature_library PUBLIC quorin_appcore quorin_library_core PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  library/LibraryPanels.qml
  library/ImportPanel.qml
  library/ReplacePanel.qml
  library/ScriptPublicOptionsPanel.qml
  library/ScriptPublicDescriptionPanel.qml
  library/VideoPlayerTemplate.qml
  library/NewCategoryTemplate.qml
  library/NewScriptTemplate.qml)
list(APPEND QUORIN_QML_SOURCES ${CMAKE_CURRENT_LIST_DIR}/libraryqmltypes.h)
list(APPEND QUORIN_QML_LIBS quorin_feature_library)

# quorin-render-icons: renders the starter sets' SVG icons to the PNG files they carry (see
# starter/make_icons.py). A maintainer's tool, built only when asked for.
add_executable(quorin-render-icons EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/starter/render_icons.cpp)
target_link_libraries(quorin-render-icons PRIVATE Qt6::Gui Qt6::Svg quorin_warnings)
set_target_properties(quorin-render-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
