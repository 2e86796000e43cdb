# Leaderboards, profiles, following and likes.
list(APPEND QUORIN_COMMUNITY_SOURCES)
list(APPEND QUORIN_COMMUNITY_QML)
