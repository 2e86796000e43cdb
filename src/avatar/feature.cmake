# Avatars: the character kit (the plan of a figure in plain C++, its drawing with Qt SVG from
# the part drawings that src/qml/avatar/art/make_parts.py writes), the avatars' controller
# with the editor, and their screens.
add_library(quorin_avatar_kit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/avatarlayers.h
  ${CMAKE_CURRENT_LIST_DIR}/avatarlayers.cpp)
target_include_directories(quorin_avatar_kit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_avatar_kit PUBLIC quorin_game PRIVATE quorin_warnings)

add_library(quorin_feature_avatar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/avatarpainter.h
  ${CMAKE_CURRENT_LIST_DIR}/avatarpainter.cpp)
target_link_libraries(quorin_feature_avatar
  PUBLIC quorin_avatar_kit quorin_appcore Qt6::Gui Qt6::Svg PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  avatar/AvatarView.qml
  avatar/AvatarFacings.qml
  avatar/AvatarTurntable.qml
  avatar/AvatarEditorScreen.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/avatarpicture.h
  ${CMAKE_CURRENT_LIST_DIR}/avatarpicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatars.h
  ${CMAKE_CURRENT_LIST_DIR}/avatars.cpp)
list(APPEND QUORIN_QML_LIBS quorin_feature_avatar)
# The part drawings, in the module's resources under avatar/art/.
file(GLOB_RECURSE QUORIN_AVATAR_ART RELATIVE ${PROJECT_SOURCE_DIR}/src/qml CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/qml/avatar/art/*.svg)
list(APPEND QUORIN_IMAGES ${QUORIN_AVATAR_ART})
