# The game: duels between players (the duel screen's controller, which provides the Duels
# port; the rules are in lib/game/, shared with the server).
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/duelarena.h
  ${CMAKE_CURRENT_LIST_DIR}/duelarena.cpp)
list(APPEND QUORIN_QML_FILES
  game/DuelPanel.qml
  game/DuelFighter.qml
  game/HitEffects.qml
  game/VictoryPanel.qml)
