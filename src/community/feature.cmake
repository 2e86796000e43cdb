# The community: the players' side (leaderboards, profiles, following, likes) and the messages'
# side (inbox, announcements, jobs board), one feature library built from both lists.
set(QUORIN_COMMUNITY_SOURCES)
set(QUORIN_COMMUNITY_QML)
include(${CMAKE_CURRENT_LIST_DIR}/players.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/messages.cmake)

add_library(quorin_feature_community STATIC ${QUORIN_COMMUNITY_SOURCES})
set_target_properties(quorin_feature_community PROPERTIES AUTOMOC ON LINKER_LANGUAGE CXX)
target_link_libraries(quorin_feature_community PUBLIC quorin_appcore PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES ${QUORIN_COMMUNITY_QML})
list(APPEND QUORIN_QML_LIBS quorin_feature_community)
