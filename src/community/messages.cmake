# The inbox, announcements and the jobs board.
list(APPEND QUORIN_COMMUNITY_SOURCES)
list(APPEND QUORIN_COMMUNITY_QML)
